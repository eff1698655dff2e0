// The application-interface component: no unit types, only commands
// (OpenWebPage, see open_web_page.h).
#pragma once
#include "runtime/win/component.h"

namespace qv {
extern const Component kAppApiComponent;
} // namespace qv
using qv::kAppApiComponent;
