// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// What the program does with arguments. Without any it is the interactive
// program; with them it answers at once and never touches the terminal:
//   --help                            the usage text on standard output, 0
//   --version                         "Wren-Slate v1.00.g", 0
//   --generate NAME.BUL [--clear-screen]
//                                     NAME.ASC and NAME.ANS written as the
//                                     Generate command writes them
// Anything else prints the usage on standard error and gives 2.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "os/clock.h"

namespace app {

inline constexpr int kUsageExitCode = 2;

// The usage text, ending with a line end.
std::string UsageText();

// The base name that --generate writes under: the argument without the
// extension of its last path component, directory kept ("news/TODAY.BUL"
// gives "news/TODAY"). A name without an extension, or whose only dot starts
// the name (".BUL"), is its own base name.
std::string GenerateBaseName(const std::string& bulletin_file);

// Batch Generate: reads or creates the configuration file in the current
// directory as start-up does, reads `bulletin_file` into a cleared bulletin
// as Load does, then writes base + ".ASC" and base + ".ANS". Returns 0, or
// the error number of the first failed file operation after writing its
// run-time error line, its text and its file to `err`.
int GenerateFromFile(const std::string& bulletin_file, bool clear_screen, const os::Clock& clock,
                     std::ostream& err);

// The arguments after the program's name; returns the exit code.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const os::Clock& clock);

// For main(): nothing when there are no arguments (the interactive program
// runs), otherwise the exit code of RunCommandLine on the real streams and
// today's date.
std::optional<int> HandleCommandLine(int argc, char** argv);

}  // namespace app
