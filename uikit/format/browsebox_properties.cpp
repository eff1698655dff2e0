#include "uikit/format/browsebox_properties.h"

#include "runtime/format/bytes.h"
#include "uikit/format/property_header.h"

namespace qv {

namespace {

// The one place that fixes the stored order and encoding of the fields.
template <class P, class V> void visitFields(P& p, V& v) {
    v.text(p.address);
    v.block(p.html);
    v.flag(p.transparentBackground);
    v.block(p.frameMaterial);
    v.flag(p.cookiesEnabled);
    v.i32(p.mediaVolume);
    v.i32(p.zoom);
    v.i32(p.reserved);
    v.i32(p.elementOpacity);
    v.block(p.elementCursors);
    v.flag(p.elementVisible);
    v.flag(p.elementDisabled);
    v.i32(p.frameMaterialIndex);
}

// Once a field no longer fits, the data has run out: it and every later
// field stay 0 or empty, even where a smaller later field would fit in the rest.
class FieldReader {
  public:
    explicit FieldReader(ByteReader& r) : r_(r) {}
    void i32(int32_t& f) { keep(r_.i32(f)); }
    void flag(int32_t& f) {
        uint16_t v = 0;
        if (keep(r_.u16(v))) f = v;
    }
    void block(std::string_view& f) {
        uint32_t count = 0;
        if (keep(r_.u32(count))) keep(r_.bytes(count, f));
    }
    void text(std::string_view& f) { keep(r_.terminated(f)); }

  private:
    bool keep(bool fitted) {
        if (!fitted) r_ = ByteReader(); // nothing left to read
        return fitted;
    }
    ByteReader& r_;
};

} // namespace

BrowseboxExProperties browseboxExDefaults() {
    BrowseboxExProperties p;
    p.html = std::string_view("\0\0", 2);
    p.transparentBackground = 1;
    p.frameMaterial = kBuiltinFrameMaterial;
    p.cookiesEnabled = 1;
    p.mediaVolume = 100;
    p.zoom = 10;
    p.elementOpacity = 255;
    p.elementVisible = 1;
    return p;
}

BrowseboxExProperties readBrowseboxExProperties(std::string_view data) {
    if (data.empty()) return browseboxExDefaults();
    BrowseboxExProperties p;
    ByteReader r(data);
    readPropertyHeader(r);
    FieldReader v(r);
    visitFields(p, v);
    return p;
}

std::vector<uint8_t> writeBrowseboxExProperties(const BrowseboxExProperties& p, int32_t ownerPage) {
    ByteWriter w;
    writePropertyHeader(w, ownerPage);
    PropertyFieldWriter v(w);
    visitFields(p, v);
    return std::move(w.out());
}

Margins browseboxFrameMargins(const BrowseboxExProperties& p) {
    if (p.frameMaterialIndex == 0 && p.frameMaterial == kBuiltinFrameMaterial)
        return kBuiltinFrameMargins;
    return {};
}

} // namespace qv
