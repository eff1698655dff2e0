// The window skin's pictures, made from its stored property data on worker
// threads while the window's thread goes on creating the other units (the
// engine's start among them): the photo decoded with its average colour and
// the background prepared for the window's size, the title rendered, the
// logo and the caption buttons' pictures decoded. The skin takes the results
// before its first paint.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "uikit/win/caption_buttons.h"
#include "uikit/win/pictures.h"

namespace qv::ui {

// What the pictures are made from: copies, so that the caller's data may go.
struct SkinPictureSources {
    std::string backPicture;
    std::string logo;
    std::string captionMaterial;
    std::string titleText; // GBK
    COLORREF titleColour = 0;
    int32_t captionFadeInterval = 0;
    CaptionButtons::ChangedFn captionChanged = nullptr;
    void* captionOwner = nullptr;
    // The window's size and frame colours, for the background.
    int width = 0;
    int height = 0;
    uint32_t outerBorder = 0;
    uint32_t innerBorder = 0;
};

struct SkinPictures {
    std::unique_ptr<Picture> photo; // null when it does not decode
    uint32_t average = 0;           // the photo's, 0x00RRGGBB
    PixelBuffer background;         // prepared for the sources' size
    std::unique_ptr<Picture> logo;  // at 16 x 16
    RenderedText title;
    std::unique_ptr<CaptionButtons> buttons; // null when the material gives none
};

// The photo over its average colour with both fades, squeezed by two pixels
// each way into a transparent frame, and the two frame lines over it:
// everything a repaint of a w x h skin starts from.
PixelBuffer prepareBackground(const Picture* photo, uint32_t average, int w, int h,
                              uint32_t outerBorder, uint32_t innerBorder);

// Makes the pictures on two threads of its own from construction on.
class SkinPictureLoader {
  public:
    explicit SkinPictureLoader(SkinPictureSources sources);
    ~SkinPictureLoader(); // waits for the threads
    SkinPictureLoader(const SkinPictureLoader&) = delete;
    SkinPictureLoader& operator=(const SkinPictureLoader&) = delete;

    // Waits for the threads and hands over what they made (once).
    SkinPictures take();

  private:
    struct Worker {
        SkinPictureLoader* loader = nullptr;
        void (*run)(SkinPictureLoader&) = nullptr;
        HANDLE thread = nullptr;
    };
    static DWORD WINAPI threadMain(void* worker);
    static void makePhoto(SkinPictureLoader& l);
    static void makeTitleBar(SkinPictureLoader& l);
    void start(Worker& w, void (*run)(SkinPictureLoader&));
    void join();

    SkinPictureSources sources_;
    SkinPictures made_;
    Worker workers_[2];
};

} // namespace qv::ui
