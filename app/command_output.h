// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// The command line's messages: each starts with the command's name.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace app {

// "wren-slate: ", the start of every message on standard error.
std::string Prefix();

// `text` to `stream`, as it stands.
void Put(std::FILE* stream, std::string_view text);

}  // namespace app
