/*
 * Keeps the caption buttons' layout and pointer state. setButtons or setFromPacks fixes the
 * buttons and their offsets, and layout places the strip. move, leave, press, release and
 * doublePress each run hitTest, bring the hover up to date and return the look changes and events
 * they cause. hover_, pressed_ and rightPressed_ are shared by these calls, with -1 meaning none;
 * a click needs the press and release on one button, with the pointer never leaving it in between.
 */
#include "uikit/format/caption_strip.h"

#include <utility>

namespace qv {

namespace {

// Codes -1, -2 and -3 give the built-in actions; any other code, including the 0 of an invalid
// pack, gives None.
CaptionAction actionOf(int32_t code) {
    switch (code) {
    case -1:
        return CaptionAction::Close;
    case -2:
        return CaptionAction::ToggleMaximize;
    case -3:
        return CaptionAction::Minimize;
    default:
        return CaptionAction::None;
    }
}

// Event arguments count buttons from 1, so a negated argument can mark the button the hover left:
// index 0 goes out as 1, or -1 on leaving.
int32_t position(int button) {
    return button + 1;
}

// Margins come from stored data and may be anything: positions wrap around in
// 32 bits instead of overflowing.
int32_t wrap(int64_t v) {
    // For example, 0x7FFFFFFF + 1 comes back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

} // namespace

// Unchecked looks use slots 0-3 and checked ones 4-7; disabled wins over the look, so a checked
// disabled button draws from 4 + 4 - 1 = 7.
int CaptionButton::drawSlot() const {
    const int group = checked ? 4 : 0;
    if (disabled) return group + look::Disabled - 1;
    return group + look - 1;
}

void CaptionStrip::setButtons(std::vector<CaptionButton> buttons, int32_t rightMargin,
                              int32_t topOffset) {
    buttons_ = std::move(buttons);
    rightMargin_ = rightMargin;
    topOffset_ = topOffset;
    width_ = 0;
    // Hidden buttons take no offset and add no width: widths 20, 20 (hidden), 30 give offsets 0,
    // -, 20 and a strip 50 wide.
    for (CaptionButton& b : buttons_) {
        b.look = look::Normal;
        if (!b.visible) continue;
        b.offset = width_;
        width_ = wrap(int64_t{width_} + b.width);
    }
    // The height is the first button's, even when that one is hidden.
    height_ = buttons_.empty() ? 0 : buttons_.front().height;
    // Old indices may name other buttons now, so hover and presses are cleared without events.
    hover_ = pressed_ = rightPressed_ = -1;
}

void CaptionStrip::setFromPacks(const std::vector<ButtonMaterial>& packs,
                                const std::vector<Size>& slot0Sizes) {
    std::vector<CaptionButton> buttons(packs.size());
    for (size_t i = 0; i < packs.size(); ++i) {
        if (!packs[i].valid) continue;
        if (i < slot0Sizes.size()) {
            buttons[i].width = slot0Sizes[i].width;
            buttons[i].height = slot0Sizes[i].height;
        }
        buttons[i].code = packs[i].code();
    }
    // Margins come from the last pack even when it is not valid.
    const ButtonMaterial* last = packs.empty() ? nullptr : &packs.back();
    setButtons(std::move(buttons), last ? last->rightMargin() : 0, last ? last->topOffset() : 0);
}

void CaptionStrip::layout(int32_t clientWidth, int32_t rightInset, int32_t topInset) {
    // Right-aligns the strip: client width 800, no inset, strip width 90 and margin 10 put its
    // left edge at 700.
    left_ = wrap(int64_t{clientWidth} - rightInset - width_ - rightMargin_);
    top_ = wrap(int64_t{topInset} + topOffset_);
}

int CaptionStrip::hitTest(int32_t x, int32_t y) const {
    const int64_t left = left_, top = top_;
    // All four edges are outside; 64-bit sums keep left + width_ from overflowing.
    if (!(left < x && x < left + width_ && top < y && y < top + height_)) return -1;
    const int64_t rel = x - left;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const CaptionButton& b = buttons_[i];
        if (!b.visible) continue;
        // A point exactly between two buttons hits neither.
        if (b.offset < rel && rel < int64_t{b.offset} + b.width)
            return b.disabled ? -1 : static_cast<int>(i);
    }
    return -1;
}

void CaptionStrip::setLook(CaptionOutput& out, int button, int lk) {
    CaptionButton& b = buttons_[static_cast<size_t>(button)];
    // Only real changes are reported.
    if (b.look == lk) return;
    b.look = lk;
    out.looks.push_back({button, lk});
}

// The pointer is now over `button` (or none). Leaving a button cancels any
// press that began on it.
void CaptionStrip::hoverTo(CaptionOutput& out, int button) {
    if (button == hover_) return;
    if (hover_ >= 0) {
        const int left = hover_;
        if (pressed_ == left) pressed_ = -1;
        if (rightPressed_ == left) rightPressed_ = -1;
        setLook(out, left, look::Normal);
        // The button left is reported first, negated, then the new one.
        out.events.push_back({caption_event::HoverChanged, -position(left)});
    }
    hover_ = button;
    if (button >= 0) {
        setLook(out, button, look::Hover);
        out.events.push_back({caption_event::HoverChanged, position(button)});
    }
}

CaptionOutput CaptionStrip::move(int32_t x, int32_t y) {
    CaptionOutput out;
    hoverTo(out, hitTest(x, y));
    return out;
}

CaptionOutput CaptionStrip::leave() {
    CaptionOutput out;
    hoverTo(out, -1);
    pressed_ = rightPressed_ = -1;
    return out;
}

// Every button event first brings the hover up to date with its position, in
// case no move reported it.
CaptionOutput CaptionStrip::press(PointerButton which, int32_t x, int32_t y) {
    CaptionOutput out;
    const int p = hitTest(x, y);
    hoverTo(out, p);
    // Outside any button, or on a disabled one, only the hover changes.
    if (p < 0) return out;
    if (which == PointerButton::Left) {
        pressed_ = p;
        setLook(out, p, look::Pressed);
        out.events.push_back({caption_event::Pressed, position(p)});
    } else {
        // A right press records its button but leaves the look as it is.
        rightPressed_ = p;
        out.events.push_back({caption_event::RightPressed, position(p)});
    }
    return out;
}

CaptionOutput CaptionStrip::release(PointerButton which, int32_t x, int32_t y) {
    CaptionOutput out;
    const int p = hitTest(x, y);
    hoverTo(out, p);
    if (p < 0) return out;
    if (which == PointerButton::Left) {
        // If the pointer had left this button since the press, hoverTo cleared pressed_, so no
        // click.
        const bool clicked = pressed_ == p;
        pressed_ = -1;
        setLook(out, p, look::Hover);
        out.events.push_back({caption_event::Released, position(p)});
        if (clicked) {
            out.events.push_back({caption_event::Clicked, position(p)});
            out.action = actionOf(buttons_[static_cast<size_t>(p)].code);
        }
    } else {
        const bool clicked = rightPressed_ == p;
        rightPressed_ = -1;
        out.events.push_back({caption_event::RightReleased, position(p)});
        if (clicked) out.events.push_back({caption_event::RightClicked, position(p)});
    }
    return out;
}

CaptionOutput CaptionStrip::doublePress(PointerButton which, int32_t x, int32_t y) {
    CaptionOutput out;
    const int p = hitTest(x, y);
    hoverTo(out, p);
    if (p < 0) return out;
    // A double press only raises its event: no press is recorded and no look changes.
    out.events.push_back({which == PointerButton::Left ? caption_event::DoublePressed
                                                       : caption_event::RightDoublePressed,
                          position(p)});
    return out;
}

} // namespace qv
