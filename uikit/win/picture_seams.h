// What the pictures' tests reach inside the kit: which decoder read a file,
// and the picture library's memory. Only tests include this header; left
// alone, everything behaves as in the program.
#pragma once
#include <cstddef>

namespace qv::ui::seams {

// Files the picture library decoded, and files handed to the system's
// decoder, since the process started.
extern int libraryDecodes;
extern int systemDecodes;
// The picture library's requests of this many bytes or more fail (SIZE_MAX: none does).
extern size_t libraryFailFrom;

} // namespace qv::ui::seams
