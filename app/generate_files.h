// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// --generate: the display files written from bulletins without the screen.
#pragma once

#include <cstdio>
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

}  // namespace app
