#include "uikit/win/caption_buttons.h"

#include <algorithm>
#include <utility>

namespace qv::ui {

namespace {

// A fade of a positive interval runs over this many ticks; an interval of 0
// shows the new look at the first tick.
constexpr int kFadeSteps = 8;

// The strips whose fade timer runs, by the thread timer's id.
std::vector<std::pair<UINT_PTR, CaptionButtons*>> g_fading;

void CALLBACK fadeTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    for (const auto& [timer, buttons] : g_fading)
        if (timer == id) {
            buttons->fadeStep();
            return;
        }
}

// The picture of an item: a picture file decoded (or the loaded one with its
// key), or for a kind -1 item the loaded picture its key names.
SharedPicture pictureOf(const MaterialItem& item) {
    if (item.kind == kItemSharedPicture) return findSharedPicture(item.key);
    if (item.kind == kItemPicture) return loadSharedPicture(item.picture);
    return nullptr;
}

} // namespace

CaptionButtons::CaptionButtons(std::string_view material, int32_t fadeInterval, ChangedFn changed,
                               void* owner)
    : fadeInterval_(std::max<int32_t>(fadeInterval, 0)),
      fadeSteps_(fadeInterval > 0 ? kFadeSteps : 1), changed_(changed), owner_(owner) {
    const std::vector<ButtonMaterial> packs = loadButtonMaterials(material);
    buttons_.resize(packs.size());
    // Picture files first, so that a shared item finds its picture wherever
    // the file stands in the material.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < packs.size(); ++i)
            for (size_t s = 0; s < kMaterialSlots; ++s) {
                const auto& item = packs[i].slots[s];
                if (!item || (item->kind == kItemSharedPicture) != (pass == 1)) continue;
                buttons_[i].pictures[s] = pictureOf(*item);
            }
    std::vector<CaptionStrip::Size> sizes(packs.size());
    for (size_t i = 0; i < packs.size(); ++i)
        if (const SharedPicture& p = buttons_[i].pictures[0]) sizes[i] = {p->width(), p->height()};
    strip_.setFromPacks(packs, sizes);
}

CaptionButtons::~CaptionButtons() {
    stopTimer();
}

bool CaptionButtons::contains(int32_t x, int32_t y) const {
    const int64_t left = strip_.left(), top = strip_.top();
    return left < x && x < left + strip_.width() && top < y && y < top + strip_.height();
}

void CaptionButtons::show(const CaptionOutput& out) {
    bool started = false;
    for (const CaptionOutput::LookChange& c : out.looks) {
        if (c.button < 0 || static_cast<size_t>(c.button) >= buttons_.size()) continue;
        Button& b = buttons_[static_cast<size_t>(c.button)];
        b.from = b.shown;
        b.step = 0;
        started = true;
    }
    if (!started) return;
    startTimer();
    if (timer_) return;
    // Without a timer the new looks show at once.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i].from = 0;
        buttons_[i].shown = strip_.buttons()[i].look;
    }
}

void CaptionButtons::fadeStep() {
    bool fading = false;
    const std::vector<CaptionButton>& strip = strip_.buttons();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        Button& b = buttons_[i];
        if (!b.from) continue;
        if (++b.step >= fadeSteps_) {
            b.from = 0;
            b.step = 0;
            b.shown = strip[i].look;
        } else {
            fading = true;
        }
    }
    if (!fading) stopTimer();
    if (changed_) changed_(owner_);
}

void CaptionButtons::drawLook(Canvas& canvas, const CaptionButton& b, const Button& pics, int lk,
                              uint8_t opacity) const {
    CaptionButton as = b;
    as.look = lk;
    const int slot = as.drawSlot();
    if (slot < 0 || static_cast<size_t>(slot) >= kMaterialSlots) return;
    if (const SharedPicture& p = pics.pictures[static_cast<size_t>(slot)])
        canvas.draw(*p, strip_.left() + b.offset, strip_.top(), opacity);
}

void CaptionButtons::draw(Canvas& canvas) const {
    const std::vector<CaptionButton>& strip = strip_.buttons();
    for (size_t i = 0; i < buttons_.size() && i < strip.size(); ++i) {
        const CaptionButton& b = strip[i];
        const Button& pics = buttons_[i];
        if (!b.visible || b.width <= 0) continue;
        if (!pics.from) {
            drawLook(canvas, b, pics, pics.shown, 255);
            continue;
        }
        // Cross-fade: the old look going out, the new one coming in.
        const int in = 255 * pics.step / fadeSteps_;
        drawLook(canvas, b, pics, pics.from, static_cast<uint8_t>(255 - in));
        drawLook(canvas, b, pics, b.look, static_cast<uint8_t>(in));
    }
}

void CaptionButtons::startTimer() {
    if (timer_) return;
    timer_ = SetTimer(nullptr, 0, static_cast<UINT>(fadeInterval_), &fadeTimerProc);
    if (timer_) g_fading.emplace_back(timer_, this);
}

void CaptionButtons::stopTimer() {
    if (!timer_) return;
    KillTimer(nullptr, timer_);
    std::erase_if(g_fading, [this](const auto& t) { return t.second == this; });
    timer_ = 0;
}

} // namespace qv::ui
