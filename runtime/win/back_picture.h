// The window's background picture: decoded once from the stored bytes (any
// picture format the system's OLE picture reader knows: BMP, JPEG, GIF, ICO,
// WMF), kept as a bitmap of its natural pixel size, drawn as its mode says.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string_view>
#include "runtime/win/handles.h"

namespace qv {

class BackPicture {
  public:
    BackPicture() = default;
    BackPicture(const BackPicture&) = delete;
    BackPicture& operator=(const BackPicture&) = delete;
    ~BackPicture();

    // Empty bytes, or bytes that are no picture, leave it empty.
    void load(std::string_view bytes);
    explicit operator bool() const { return bitmap_ != nullptr; }

    // Draws into a client area of the given size; answers the region it
    // covered, or an empty handle when it drew nothing.
    RegionHandle draw(HDC dc, int32_t mode, int clientW, int clientH) const;

  private:
    HBITMAP bitmap_ = nullptr;
    int width_ = 0, height_ = 0;
};

} // namespace qv
