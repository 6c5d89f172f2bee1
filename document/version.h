// document/: the bulletin, its line count, its .BUL file and its header labels.
//
// The program's version, written here alone: the main menu's title, the
// farewell, --version and the display files' footers show it, and the
// Debian package takes its version from this line (cmake/Packaging.cmake).
#pragma once

namespace document {

inline constexpr const char* kVersion = "v1.00.g";

}  // namespace document
