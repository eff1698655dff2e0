// stb_image, built here once: JPEG and PNG only, from memory only, its
// memory from the process heap. A request that cannot be met is no fatal
// error here (the program's own allocations are): the library gives up on
// the picture, and the caller is told why.
#include "uikit/win/picture_library.h"

#include <windows.h>

#include <climits>
#include <cstdint>

#include "uikit/win/picture_seams.h"

namespace qv::ui::seams {
int libraryDecodes = 0;
size_t libraryFailFrom = SIZE_MAX;
} // namespace qv::ui::seams

namespace {

// Whether a request failed during the current decoding.
bool g_outOfMemory = false;

void* libraryAllocate(size_t n) {
    void* p =
        n < qv::ui::seams::libraryFailFrom ? HeapAlloc(GetProcessHeap(), 0, n ? n : 1) : nullptr;
    if (!p) g_outOfMemory = true;
    return p;
}

void* libraryReallocate(void* p, size_t n) {
    if (!p) return libraryAllocate(n);
    void* q = n < qv::ui::seams::libraryFailFrom ? HeapReAlloc(GetProcessHeap(), 0, p, n ? n : 1)
                                                 : nullptr;
    if (!q) g_outOfMemory = true;
    return q;
}

void libraryFree(void* p) {
    if (p) HeapFree(GetProcessHeap(), 0, p);
}

} // namespace

#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_THREAD_LOCALS  // one thread
#define STBI_MINGW_ENABLE_SSE2 // i686: built with -msse2 -mstackrealign
#define STBI_MALLOC(n) libraryAllocate(n)
#define STBI_REALLOC(p, n) libraryReallocate(p, n)
#define STBI_FREE(p) libraryFree(p)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace qv::ui {

LibraryPicture::~LibraryPicture() {
    stbi_image_free(samples_);
}

LibraryPicture::Result decodeWithLibrary(std::string_view file, LibraryPicture& out) {
    stbi_image_free(out.samples_);
    out.samples_ = nullptr;
    out.width_ = out.height_ = out.channels_ = 0;
    if (file.empty() || file.size() > INT_MAX) return LibraryPicture::Result::Declined;
    g_outOfMemory = false;
    int w = 0, h = 0, n = 0;
    stbi_uc* samples = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                             static_cast<int>(file.size()), &w, &h, &n, 0);
    if (!samples)
        return g_outOfMemory ? LibraryPicture::Result::OutOfMemory
                             : LibraryPicture::Result::Declined;
    if (w <= 0 || h <= 0 || n < 1 || n > 4) {
        stbi_image_free(samples);
        return LibraryPicture::Result::Declined;
    }
    out.samples_ = samples;
    out.width_ = w;
    out.height_ = h;
    out.channels_ = n;
    ++seams::libraryDecodes;
    return LibraryPicture::Result::Decoded;
}

} // namespace qv::ui
