// The skin's caption buttons on Windows: the strip of caption_strip.h with
// its pictures decoded (shared by ContentKey), drawn into the skin's surface,
// and the fade timer through which every change of look is shown.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "uikit/format/caption_strip.h"
#include "uikit/format/material_pack.h"
#include "uikit/win/pictures.h"

namespace qv::ui {

class CaptionButtons {
  public:
    // Called with `owner` when the strip's drawing changed (a fade step);
    // the owner draws it again.
    using ChangedFn = void (*)(void* owner);
    // Builds one button per pack of the material.
    CaptionButtons(std::string_view material, int32_t fadeInterval, ChangedFn changed, void* owner);
    ~CaptionButtons(); // stops the fade timer
    CaptionButtons(const CaptionButtons&) = delete;
    CaptionButtons& operator=(const CaptionButtons&) = delete;

    CaptionStrip& strip() { return strip_; }
    const CaptionStrip& strip() const { return strip_; }
    // Strictly inside the strip's rectangle (the strip's pointer zone).
    bool contains(int32_t x, int32_t y) const;
    // A picture per slot of button i (null where none).
    const std::array<SharedPicture, kMaterialSlots>& pictures(size_t i) const {
        return buttons_[i].pictures;
    }
    // The look a button shows right now (a new look shows after the fade).
    int shownLook(size_t i) const { return buttons_[i].shown; }

    // Starts showing the look changes of a strip output.
    void show(const CaptionOutput& out);
    // Draws the visible buttons at the strip's place.
    void draw(Canvas& canvas) const;

    // One tick of the fade timer.
    void fadeStep();

  private:
    struct Button {
        std::array<SharedPicture, kMaterialSlots> pictures;
        int shown = look::Normal; // the look drawn in full
        int from = 0;             // the look faded out, 0 when none
        int step = 0;             // of kFadeSteps, while fading
    };
    void drawLook(Canvas& canvas, const CaptionButton& b, const Button& pics, int lk,
                  uint8_t opacity) const;
    void startTimer();
    void stopTimer();

    CaptionStrip strip_;
    std::vector<Button> buttons_;
    int32_t fadeInterval_;
    int fadeSteps_;
    ChangedFn changed_;
    void* owner_;
    UINT_PTR timer_ = 0;
};

} // namespace qv::ui
