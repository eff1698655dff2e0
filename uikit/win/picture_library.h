// The picture library the kit decodes its JPEG and PNG files with: stb_image,
// from the system's package, built into the program for those two formats
// alone. It reads only the pictures of the program's own template. What it
// declines goes to the system's decoder (pictures.h); when it runs out of
// memory, the picture does not decode at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv::ui {

// 8-bit samples of a decoded picture: `channels` a pixel (1 grey, 2 grey and
// alpha, 3 red, green and blue, 4 those and alpha; straight alpha), rows top
// to bottom, nothing between them. The memory is the library's own and goes
// with the object.
class LibraryPicture {
  public:
    LibraryPicture() = default;
    ~LibraryPicture();
    LibraryPicture(const LibraryPicture&) = delete;
    LibraryPicture& operator=(const LibraryPicture&) = delete;

    explicit operator bool() const { return samples_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return channels_; }
    const uint8_t* row(int y) const {
        return samples_ + static_cast<size_t>(y) * static_cast<size_t>(width_) * channels_;
    }

    enum class Result {
        Decoded,
        Declined,   // not a file the library reads: the system's decoder may
        OutOfMemory // a request of the library's failed: no picture
    };
    // Decodes a JPEG or PNG file into `out`, with the channels it stores.
    friend Result decodeWithLibrary(std::string_view file, LibraryPicture& out);

  private:
    uint8_t* samples_ = nullptr;
    int width_ = 0, height_ = 0, channels_ = 0;
};

LibraryPicture::Result decodeWithLibrary(std::string_view file, LibraryPicture& out);

} // namespace qv::ui
