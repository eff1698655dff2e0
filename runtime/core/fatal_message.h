// The text of the framework's fatal error box.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view FatalCaption = "错误";

// "运行时出错!" and two line breaks; "错误代码：" with the code and two line
// breaks when the code is not 0; "错误信息：" with the text and one line break
// when there is a text. Line breaks are CR LF.
//
// Written into the caller's buffer, allocating nothing, because the box must
// come up when memory has run out; cut to fit (never inside a double-byte
// character) and always terminated. Answers the length written.
size_t formatFatalMessage(char* out, size_t capacity, std::string_view text, int32_t code);

// The memory routines' text, "分配 %d 字节内存失败!" with the requested byte
// count, written the same way (no allocation, cut to fit, terminated).
size_t formatAllocationFailure(char* out, size_t capacity, uint64_t bytes);

inline std::string fatalMessage(std::string_view text, int32_t code) {
    char buffer[1024];
    return std::string(buffer, formatFatalMessage(buffer, sizeof buffer, text, code));
}

} // namespace qv
