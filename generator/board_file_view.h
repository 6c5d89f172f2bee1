// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// A board's coded display file (generator/board_codes.h) as ANSI in code
// page 437, what the board sends an ANSI caller, for --view to play
// (generator/display_file.h). The codes are told by the file's name and
// bytes: NAME.UTF8 is UTF-8 ANSI; a name without an extension has PCBoard's
// @X codes; NAME.MSG pipe codes; any other file holding a Ctrl-A is taken
// for Synchronet's, and one holding pipe colour codes ("|" and two digits,
// 00 to 23) for those; the rest (NAME.ANS) is left as it is.
#pragma once

#include <string>
#include <string_view>

namespace generator {

std::string AnsiOfBoardFile(std::string_view name, std::string_view bytes);

}  // namespace generator
