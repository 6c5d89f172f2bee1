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

#include "generator/output_settings.h"
#include "os/clock.h"

namespace app {

inline constexpr int kUsageExitCode = 2;
// --generate without a configuration file: 2, the error number of a file
// not found.
inline constexpr int kNoConfigurationExitCode = 2;

// The usage text, ending with a line end.
std::string UsageText();

// The base name that --generate writes under: the argument without the
// extension of its last path component, directory kept ("news/TODAY.BUL"
// gives "news/TODAY"). A name without an extension, or whose only dot starts
// the name (".BUL"), is its own base name.
std::string GenerateBaseName(const std::string& bulletin_file);

// One file of a batch Generate: reads `bulletin_file` into a cleared
// bulletin as Load does, re-wraps it as the editor does when it opens, then
// writes base + ".ASC" and base + ".ANS". Returns 0, or the error number of
// the first failed file operation after writing its RuntimeErrorReport to
// `err`.
// The files are those of `settings` (generator/board_outputs.h).
int GenerateFromFile(const std::string& bulletin_file, bool clear_screen, std::string_view bbs_name,
                     const os::Clock& clock, std::FILE* err,
                     const generator::OutputSettings& settings = {});

// What the command line sets over the board's settings in the
// configuration file.
struct SettingsOptions {
  std::optional<std::vector<generator::Target>> targets;
  bool sauce = false;
  bool lower_case = false;
  // Each directory operand also gets the boards' lists of its bulletins
  // (generator/bulletin_index.h), written once all its bulletins are; when
  // one fails, or a list cannot be made (kUsageExitCode), the lists are left
  // as they were and the message says so.
  bool index = false;
};

// Batch Generate: reads the board's name from the configuration file in the
// current directory, which must exist (it is never created here: a missing
// one is reported, nothing is written and the result is
// kNoConfigurationExitCode), then generates every file in turn, a directory
// standing for the bulletins in it (BulletinsNamedBy), going on after a
// failure. Returns 0, or the first failure's error number. The board's
// settings, the configuration file's further lines with `options` over
// them, name the files; a bad setting is reported, nothing is written and
// the result is kUsageExitCode.
int GenerateFiles(const std::vector<std::string>& bulletin_files, bool clear_screen,
                  const os::Clock& clock, std::FILE* err, const SettingsOptions& options = {});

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
