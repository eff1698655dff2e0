/*
 * Reads and writes the WindowEx property record. visitFields lists the 34 fields once, in stored
 * order, and both FieldReader and PropertyFieldWriter walk that list, so reading and writing share
 * one order and encoding. Reading takes the header first. FieldReader then skips the field groups
 * the header's version lacks and stops at the first cut block or text. readWindowExProperties
 * fills the skipped groups with their defaults, and settleFadeInterval maps intervals 1 and 2 to
 * 15.
 */
#include "uikit/format/windowex_properties.h"

#include <utility>

#include "runtime/format/bytes.h"
#include "uikit/format/property_header.h"

namespace qv {

namespace {

// The one place that fixes the stored order and encoding of the fields.
template <class P, class V> void visitFields(P& p, V& v) {
    // FieldReader numbers fields by call order. Inserting or moving a call here shifts which
    // fields kFirstLimitField and kFirstLateField gate, and it changes the written layout too.
    v.i32(p.borderType);
    v.u32(p.outerBorderColor);
    v.u32(p.innerBorderColor);
    v.block(p.frameSkin);
    v.block(p.backPicture);
    v.i32(p.backPictureMode);
    v.block(p.captionButtonMaterial);
    v.flag(p.showLogo);
    v.flag(p.showTitle);
    v.flag(p.showCaptionButtons);
    v.flag(p.edgeResizing);
    v.i32(p.dragMode);
    v.flag(p.childrenInTitleBar);
    v.i32(p.maximizeMode);
    v.flag(p.layered);
    v.i32(p.layeredAlpha);
    v.block(p.titleTextStyle);
    v.u32(p.titleColor);
    v.flag(p.elementVisible);
    v.i32(p.elementOpacity);
    v.i32(p.minWidth); // 20
    v.i32(p.minHeight);
    v.i32(p.maxWidth);
    v.i32(p.maxHeight);
    v.block(p.logo); // 24
    v.text(p.titleText);
    v.block(p.skinCursors);
    v.flag(p.elementDisabled);
    v.i32(p.captionFadeInterval);
    v.block(p.skinListA);
    v.block(p.skinListB);
    v.i32(p.frameSkinIndex);
    v.i32(p.backPictureIndex);
    v.i32(p.captionMaterialIndex); // 33
}

constexpr int kFirstLimitField = 20;
constexpr int kFirstLateField = 24;
// Which versions carry the size limits (fields 20-23) and the later fields (24-33).
bool hasLimits(int32_t version) {
    // Version 0, the headerless case, reads every field.
    return version == 0 || version > 0xFF38;
}
bool hasLateFields(int32_t version) {
    return version == 0 || version > 0xFF3B;
}

class FieldReader {
  public:
    FieldReader(ByteReader& r, int32_t version)
        : r_(r), readLimits_(hasLimits(version)), readLate_(hasLateFields(version)) {}
    void i32(int32_t& f) {
        if (take()) r_.i32(f);
    }
    void u32(uint32_t& f) {
        if (take()) r_.u32(f);
    }
    void flag(int32_t& f) {
        uint16_t v = 0;
        // A flag takes 2 bytes and widens into the int32_t. If the bytes are not there, the field
        // keeps its value.
        if (take() && r_.u16(v)) f = v;
    }
    void block(std::string_view& f) {
        if (!take()) return;
        const size_t at = r_.pos();
        int32_t count = 0;
        if (!r_.i32(count)) return;
        // The 4-byte count has been consumed, so reading goes on with the next field.
        if (count < 1) return; // empty block
        // Seeking back to before the count leaves the reader at the cut block, and stopping skips
        // every later field.
        if (!r_.bytes(static_cast<size_t>(count), f)) stop(at);
    }
    void text(std::string_view& f) {
        if (!take()) return;
        if (!r_.terminated(f)) stop(r_.pos());
    }

  private:
    // Whether the next field is read at all; counts the field.
    bool take() {
        // The counter advances even for skipped fields and after a stop, so each call keeps the
        // index that visitFields gives it.
        const int field = next_++;
        if (stopped_) return false;
        if (field >= kFirstLimitField && field < kFirstLateField) return readLimits_;
        if (field >= kFirstLateField) return readLate_;
        return true;
    }
    void stop(size_t at) {
        r_.seek(at);
        stopped_ = true;
    }

    ByteReader& r_;
    const bool readLimits_;
    const bool readLate_;
    int next_ = 0;
    bool stopped_ = false;
};

void settleFadeInterval(WindowExProperties& p) {
    // Intervals 1 and 2 both become 15; every other value, including 0, is kept.
    if (p.captionFadeInterval == 1 || p.captionFadeInterval == 2) p.captionFadeInterval = 15;
}

} // namespace

WindowExProperties windowExKitDefaults() {
    WindowExProperties p;
    p.outerBorderColor = 0x96808080;
    p.innerBorderColor = 0x8CFFFFFF;
    p.showLogo = 1;
    p.showTitle = 1;
    p.showCaptionButtons = 1;
    p.edgeResizing = 1;
    p.dragMode = drag_mode::TitleBar;
    p.layeredAlpha = 255;
    p.elementVisible = 1;
    p.elementOpacity = 255;
    p.minWidth = p.minHeight = p.maxWidth = p.maxHeight = -1;
    p.titleText = kWindowExDefaultTitle;
    // Going through settleFadeInterval gives the defaults the same 15 that read data with interval
    // 1 gets.
    p.captionFadeInterval = 1;
    settleFadeInterval(p);
    return p;
}

WindowExProperties readWindowExProperties(std::string_view data) {
    if (data.empty()) return windowExKitDefaults();
    ByteReader r(data);
    const PropertyHeader header = readPropertyHeader(r);
    WindowExProperties p;
    FieldReader fields(r, header.version);
    visitFields(p, fields);
    // FieldReader never touched these fields, so without this line they would stay 0 rather than
    // -1.
    if (!hasLimits(header.version)) p.minWidth = p.minHeight = p.maxWidth = p.maxHeight = -1;
    // The other late fields stay 0 or empty; only the title gets the kit's text.
    if (!hasLateFields(header.version)) p.titleText = kWindowExDefaultTitle;
    settleFadeInterval(p);
    return p;
}

std::vector<uint8_t> writeWindowExProperties(const WindowExProperties& p, int32_t ownerPage) {
    ByteWriter w;
    writePropertyHeader(w, ownerPage);
    PropertyFieldWriter fields(w);
    visitFields(p, fields);
    return std::move(w.out());
}

} // namespace qv
