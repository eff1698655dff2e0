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
    // Empty bytes, or bytes that are no picture, leave it empty.
    void load(std::string_view bytes);
    explicit operator bool() const { return static_cast<bool>(bitmap_); }

    // Draws into a client area of the given size; answers the region it
    // covered, or an empty handle when it drew nothing.
    RegionHandle draw(HDC dc, int32_t mode, int clientW, int clientH) const;

  private:
    BitmapHandle bitmap_;
    int width_ = 0, height_ = 0;
};

} // namespace qv
