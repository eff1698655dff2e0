// The folder the executable was started from.
#pragma once
#include <string>

namespace qv {

// The executable's full path cut at its last backslash, walked character by
// character in the ANSI code page (the path comes from the ANSI call) so that
// the second byte of a double-byte character is never taken for a backslash.
// No trailing backslash: a drive's root gives "C:". Empty when unknown.
std::string programFolder();

} // namespace qv
