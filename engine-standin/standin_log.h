// What the stand-in engine tells the outside: the call log's variable and the
// strings it hands to the client handler. The log's line format is in
// README.md beside this file.
#pragma once

namespace wke_standin {

// When this environment variable names a file, every call appends one line
// to it (UTF-8, ending in "\n"). It is read at each call, so a test may set
// or change it at any time.
constexpr char kLogVariable[] = "QV_WKE_LOG";
constexpr wchar_t kLogVariableW[] = L"QV_WKE_LOG";

// After each load the engine calls the client handler's URL entry (the
// second) and then its title entry (the first), each with a zero-terminated
// UTF-16 string that lives only during the call:
//   URL:   the address as passed to wkeLoadURLW or wkeLoadFileW, or
//          kHtmlUrl after wkeLoadHTML;
//   title: kTitlePrefix followed by the page's label (that address, or
//          kHtmlLabel after wkeLoadHTML).
constexpr wchar_t kHtmlUrl[] = L"about:blank";
constexpr wchar_t kHtmlLabel[] = L"(html)";
constexpr wchar_t kTitlePrefix[] = L"wke stand-in: ";

// The library variant without wkeKeyPress lies in this folder beside wke.dll,
// under the same file name.
constexpr char kNoKeyPressFolder[] = "nokeypress";

} // namespace wke_standin
