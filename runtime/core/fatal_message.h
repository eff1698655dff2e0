// The text of the framework's fatal error box.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view FatalCaption = "错误";

// "运行时出错!" and two line breaks; "错误代码：" with the code and two line
// breaks when the code is not 0; "错误信息：" with the text and one line break
// when there is a text. Line breaks are CR LF.
inline std::string fatalMessage(std::string_view text, int32_t code) {
    std::string m = "运行时出错!\r\n\r\n";
    if (code != 0) m += "错误代码：" + std::to_string(code) + "\r\n\r\n";
    if (!text.empty()) {
        m += "错误信息：";
        m += text;
        m += "\r\n";
    }
    return m;
}

} // namespace qv
