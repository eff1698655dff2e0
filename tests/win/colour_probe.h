// An element of one colour for the scene's and the skin's Windows tests: it
// fills its surface and records the keys and IME text that reach it. Each
// test's own probe adds what else it records.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "uikit/win/scene.h"

class ColourProbe : public qv::ui::Element {
  public:
    explicit ColourProbe(uint32_t colour) : colour_(colour) {}
    void surfaceReady() override {
        surface().fill(colour_);
        redraw();
    }
    bool key(UINT msg, WPARAM wp, LPARAM) override {
        keys.push_back({msg, wp});
        return true;
    }
    bool imeResult(const wchar_t* units, size_t count) override {
        ime.append(units, count);
        return true;
    }

    std::vector<std::pair<UINT, WPARAM>> keys;
    std::wstring ime;

  private:
    uint32_t colour_;
};
