// Little-endian byte reading and writing shared by every stored format.
// Platform-neutral: no <windows.h> here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A view of bytes. Every read checks what is left; a read that does not fit
// takes nothing, leaves the position where it was and answers false.
class ByteReader {
  public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : p_(static_cast<const uint8_t*>(data)), n_(data ? size : 0) {}
    explicit ByteReader(std::string_view s) : ByteReader(s.data(), s.size()) {}

    size_t size() const { return n_; }
    size_t pos() const { return pos_; }
    size_t left() const { return n_ - pos_; }
    bool atEnd() const { return pos_ == n_; }
    const uint8_t* here() const { return p_ + pos_; }
    const uint8_t* data() const { return p_; }

    bool u8(uint8_t& v) {
        if (left() < 1) return false;
        v = p_[pos_++];
        return true;
    }
    bool u16(uint16_t& v) {
        if (left() < 2) return false;
        v = static_cast<uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = static_cast<uint32_t>(p_[pos_]) | (static_cast<uint32_t>(p_[pos_ + 1]) << 8) |
            (static_cast<uint32_t>(p_[pos_ + 2]) << 16) |
            (static_cast<uint32_t>(p_[pos_ + 3]) << 24);
        pos_ += 4;
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    // Exactly `count` bytes, or nothing.
    bool bytes(size_t count, std::string_view& out) {
        if (left() < count) return false;
        out = std::string_view(reinterpret_cast<const char*>(p_ + pos_), count);
        pos_ += count;
        return true;
    }
    // Up to `count` bytes: takes what is there; answers whether all of them were.
    bool bytesUpTo(size_t count, std::string_view& out) {
        size_t take = count < left() ? count : left();
        out = std::string_view(reinterpret_cast<const char*>(p_ + pos_), take);
        pos_ += take;
        return take == count;
    }
    // Bytes up to a zero byte, which is consumed. Without a zero byte: false, nothing taken.
    bool terminated(std::string_view& out) {
        const void* z = left() ? std::memchr(p_ + pos_, 0, left()) : nullptr;
        if (!z) return false;
        size_t len = static_cast<const uint8_t*>(z) - (p_ + pos_);
        out = std::string_view(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len + 1;
        return true;
    }
    bool skip(size_t count) {
        if (left() < count) return false;
        pos_ += count;
        return true;
    }
    bool seek(size_t at) {
        if (at > n_) return false;
        pos_ = at;
        return true;
    }

  private:
    const uint8_t* p_ = nullptr;
    size_t n_ = 0;
    size_t pos_ = 0;
};

// Text up to its first zero byte, if it has one.
inline std::string_view cutAtZero(std::string_view s) {
    size_t z = s.find('\0');
    return z == std::string_view::npos ? s : s.substr(0, z);
}

class ByteWriter {
  public:
    std::vector<uint8_t>& out() { return b_; }
    const std::vector<uint8_t>& out() const { return b_; }
    size_t size() const { return b_.size(); }

    void u8(uint8_t v) { b_.push_back(v); }
    void u16(uint16_t v) {
        b_.push_back(static_cast<uint8_t>(v));
        b_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void bytes(std::string_view s) { b_.insert(b_.end(), s.begin(), s.end()); }
    void bytes(const std::vector<uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
    void terminated(std::string_view s) {
        bytes(s);
        b_.push_back(0);
    }
    void zeros(size_t n) { b_.insert(b_.end(), n, 0); }
    // Counted forms: an int32/uint32 byte count, then the bytes.
    void counted(std::string_view s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes(s);
    }
    void counted(const std::vector<uint8_t>& v) {
        u32(static_cast<uint32_t>(v.size()));
        bytes(v);
    }
    void patchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }

  private:
    std::vector<uint8_t> b_;
};

inline std::string_view asView(const std::vector<uint8_t>& v) {
    return std::string_view(reinterpret_cast<const char*>(v.data()), v.size());
}

} // namespace qv
