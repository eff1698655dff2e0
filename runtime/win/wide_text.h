// The program's texts as UTF-16, for the calls that take only wide text.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// Every text this program carries (the window template, the constant block,
// the skin's titles) is GBK bytes, whatever the machine's ANSI code page:
// that is how it is compiled and stored. So it converts from code page 936,
// fixed, and shows the same on any machine. Text that the system hands over
// through an ANSI call (key messages, paths) is in the active code page and
// is not converted with this.
std::wstring wideFromGbk(std::string_view text);

} // namespace qv
