// The caption buttons of the skin as one strip at the right end of the title
// bar: layout, hit test and the pointer state machine, without any window.
// The Windows side decodes the pictures, feeds pointer events in and carries
// out what comes back: look changes, events of the skin unit and an action.
#pragma once
#include <cstdint>
#include <vector>

#include "uikit/format/kit_events.h"
#include "uikit/format/material_pack.h"

namespace qv {

namespace look {
constexpr int Normal = 1;
constexpr int Hover = 2;
constexpr int Pressed = 3;
constexpr int Disabled = 4;
} // namespace look

// Built-in actions, by button code.
enum class CaptionAction : int32_t { None = 0, Close = -1, ToggleMaximize = -2, Minimize = -3 };

struct CaptionButton {
    int32_t width = 0;  // of its slot-0 picture
    int32_t height = 0; // of its slot-0 picture
    int32_t code = 0;
    bool visible = true;
    bool disabled = false;
    bool checked = false;
    int32_t offset = 0; // in the strip
    int look = look::Normal;

    // The slot its current look is drawn from.
    int drawSlot() const;
};

struct CaptionOutput {
    struct LookChange {
        int button; // index
        int look;
        friend bool operator==(const LookChange&, const LookChange&) = default;
    };
    struct Event {
        int32_t number;
        int32_t argument;
        friend bool operator==(const Event&, const Event&) = default;
    };
    std::vector<LookChange> looks;
    std::vector<Event> events;                  // in the order they are raised
    CaptionAction action = CaptionAction::None; // performed after the events
};

enum class PointerButton { Left, Right };

class CaptionStrip {
  public:
    // Buttons in order, left to right, with the margins from the last pack.
    void setButtons(std::vector<CaptionButton> buttons, int32_t rightMargin, int32_t topOffset);
    // One button per pack, in pack order; slot0Sizes[i] is the decoded size of
    // pack i's slot-0 picture (a pack without its three members gets width 0
    // and code 0). Margins come from the last pack, 0 when missing.
    struct Size {
        int32_t width = 0, height = 0;
    };
    void setFromPacks(const std::vector<ButtonMaterial>& packs,
                      const std::vector<Size>& slot0Sizes);

    // Places the strip for a client area `clientWidth` wide; the insets are the
    // skin's (0 for its border type 0).
    void layout(int32_t clientWidth, int32_t rightInset = 0, int32_t topInset = 0);

    // The button at a point in window coordinates, or -1.
    int hitTest(int32_t x, int32_t y) const;

    CaptionOutput move(int32_t x, int32_t y);
    CaptionOutput leave(); // the pointer left the window, or a drag took it
    CaptionOutput press(PointerButton b, int32_t x, int32_t y);
    CaptionOutput release(PointerButton b, int32_t x, int32_t y);
    CaptionOutput doublePress(PointerButton b, int32_t x, int32_t y);

    const std::vector<CaptionButton>& buttons() const { return buttons_; }
    int32_t left() const { return left_; }
    int32_t top() const { return top_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int hovered() const { return hover_; }
    int pressed() const { return pressed_; }

  private:
    void setLook(CaptionOutput& out, int button, int look);
    void hoverTo(CaptionOutput& out, int button);

    std::vector<CaptionButton> buttons_;
    int32_t rightMargin_ = 0, topOffset_ = 0;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int hover_ = -1;
    int pressed_ = -1;
    int rightPressed_ = -1;
};

} // namespace qv
