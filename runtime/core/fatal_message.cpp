/*
 * Builds the fatal error box text and the allocation failure text directly in the caller's buffer.
 * FixedText appends pieces in order and tracks the length and whether the buffer is full. Once it
 * is full, every later add writes nothing, so the text is cut at the first piece that does not
 * fit. Both formatters then write the terminator at the final length.
 */
#include "runtime/core/fatal_message.h"

namespace qv {
namespace {

// Appends to a fixed buffer; what does not fit is dropped, and a double-byte
// character is never split.
struct FixedText {
    char* out;
    size_t capacity; // including the terminating zero
    size_t length = 0;
    bool full = false;

    void add(std::string_view s) {
        for (size_t i = 0; i < s.size() && !full;) {
            // A byte of 0x81 or above starts a two-byte character only when another byte follows
            // it; a trailing one is copied alone.
            const bool lead = static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < s.size();
            const size_t n = lead ? 2 : 1;
            // The +1 keeps room for the terminator: with capacity 4 and length 2, a two-byte
            // character needs 5 and stops the text.
            if (length + n + 1 > capacity) {
                full = true;
                break;
            }
            for (size_t k = 0; k < n; ++k)
                out[length++] = s[i + k];
            i += n;
        }
    }
    void addNumber(uint64_t magnitude, bool negative) {
        char digits[24];
        size_t n = sizeof digits;
        do {
            digits[--n] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (negative) digits[--n] = '-';
        add(std::string_view(digits + n, sizeof digits - n));
    }
    void addNumber(int32_t v) {
        const bool negative = v < 0;
        // Negating in unsigned arithmetic gives the magnitude even for INT32_MIN, which becomes
        // 2147483648.
        addNumber(negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v), negative);
    }
};

} // namespace

size_t formatAllocationFailure(char* out, size_t capacity, uint64_t bytes) {
    if (!out || capacity == 0) return 0;
    FixedText t{out, capacity};
    t.add("分配 ");
    t.addNumber(bytes, false);
    t.add(" 字节内存失败!");
    out[t.length] = '\0';
    return t.length;
}

size_t formatFatalMessage(char* out, size_t capacity, std::string_view text, int32_t code) {
    if (!out || capacity == 0) return 0;
    FixedText t{out, capacity};
    t.add("运行时出错!\r\n\r\n");
    if (code != 0) {
        t.add("错误代码：");
        t.addNumber(code);
        t.add("\r\n\r\n");
    }
    if (!text.empty()) {
        t.add("错误信息：");
        t.add(text);
        t.add("\r\n");
    }
    out[t.length] = '\0';
    return t.length;
}

} // namespace qv
