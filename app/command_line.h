// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// What the program does with options. Without any it is the interactive
// program, opened on the bulletin FILE when one is named; with them it
// answers at once and never touches the terminal:
//   -h, --help            the usage text on standard output, 0
//   -V, --version         "Wren-Slate " and the version, 0
//   -g, --generate FILE...
//                         FILE.ASC and FILE.ANS for each FILE (a directory:
//                         for each of its .BUL files), written as Load, the
//                         editor and Generate write them
//       --clear-screen    with --generate: each .ANS file clears the screen
//       --target=LIST     with --generate: the boards whose display files
//                         are written (generator/board_outputs.h)
//       --sauce           with --generate: a SAUCE record on each ANSI file
//       --lower-case      with --generate: lower-case extensions
//       --index           with --generate, directories only: the boards'
//                         lists of each directory's bulletins too
//       --view FILE       the display file shown as a caller sees it, on the
//                         terminal (app/view_display_file.h)
//   --                    the end of the options
// A bad option or operand is named on standard error, with a pointer to
// --help, and gives 2.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/generate_files.h"
#include "os/clock.h"

namespace app {

// The usage text, ending with a line end.
std::string UsageText();

// What shows a display file for --view (main's: on the real terminal):
// given the file's name and its bytes, already read, it returns the exit
// status.
using DisplayViewer = std::function<int(const std::string& name, const std::string& bytes)>;

// The arguments after the program's name. Nothing when they ask for the
// interactive program (none at all, only "--", or one operand, the bulletin
// to open, which goes to `edit_file`; without `edit_file` an operand is
// refused); otherwise the exit code. --view reads its file (a failure is
// reported like --generate's) and hands it to `view`; without one it
// reports that there is no terminal, 1.
std::optional<int> RunCommandLine(const std::vector<std::string>& args, std::FILE* out,
                                  std::FILE* err, const os::Clock& clock,
                                  const DisplayViewer& view = {}, std::string* edit_file = nullptr);

// For main(): RunCommandLine on the real streams and today's date; 1 when
// standard output did not take the text.
std::optional<int> HandleCommandLine(int argc, char** argv, const DisplayViewer& view,
                                     std::string& edit_file);

}  // namespace app
