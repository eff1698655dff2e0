// OpenWebPage: hands a text to the system shell's verb "open".
#pragma once
#include <cstdint>
#include "runtime/notify.h"

namespace qv {
// One argument, a text (an absent or non-text argument counts as an empty
// text). Returns at once; nothing reports whether the page opened, and
// *result is left as it is.
void OpenWebPage(TaggedValue* result, uint32_t argCount, const TaggedValue* args);
} // namespace qv
using qv::OpenWebPage;
