// The window skin's pictures, made from its stored property data on worker
// threads while the window's thread goes on (creating the window and its
// other units, the engine's start among them): the photo read with its
// average colour and the background prepared for the window's size, the
// title rendered, the logo and the caption buttons' pictures decoded. They
// are begun as soon as the framework has read the window's template, before
// the window exists, or else when the skin is created; the skin takes the
// results before its first paint.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "uikit/format/windowex_properties.h"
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
    // The window's size and frame colours, for the background.
    int width = 0;
    int height = 0;
    uint32_t outerBorder = 0;
    uint32_t innerBorder = 0;
};

// The sources of a skin of the given properties on a w x h window.
SkinPictureSources skinPictureSources(const WindowExProperties& props, int width, int height);

struct SkinPictures {
    uint32_t average = 0;          // the photo's, 0x00RRGGBB (0 when it does not decode)
    PixelBuffer background;        // prepared for the sources' size
    std::unique_ptr<Picture> logo; // at 16 x 16
    RenderedText title;
    // Null when the material gives none; tells nobody of its changes until
    // given an owner.
    std::unique_ptr<CaptionButtons> buttons;
};

// The photo over its average colour (made for w x h) with both fades,
// squeezed by two pixels each way into a transparent frame, and the two
// frame lines over it: everything a repaint of a w x h skin starts from.
PixelBuffer prepareBackground(PhotoOverAverage photo, int w, int h, uint32_t outerBorder,
                              uint32_t innerBorder);

// Makes the pictures on three threads of its own from construction on.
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
    static void makeTitleAndLogo(SkinPictureLoader& l);
    static void makeCaptionButtons(SkinPictureLoader& l);
    void start(Worker& w, void (*run)(SkinPictureLoader&));
    void join();

    SkinPictureSources sources_;
    SkinPictures made_;
    Worker workers_[3];
};

// Skin pictures started before their skin exists, from the property data
// of a unit not yet created (on the window's stored size), and taken by the
// skin made from that same data. What no skin takes goes at the kit's end.
void prepareSkinPictures(const uint8_t* data, uint32_t size, int width, int height);
// The loader started from exactly this data, or null.
std::unique_ptr<SkinPictureLoader> takePreparedSkinPictures(const uint8_t* data, uint32_t size);
// Waits for and frees what was prepared and not taken.
void dropPreparedSkinPictures();

} // namespace qv::ui
