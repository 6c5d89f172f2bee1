// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// Which boards' display files Generate writes, and how: the targets, each a
// board package's own files (generator/board_outputs.h), a SAUCE record on
// the ANSI ones, and lower-case extensions. With no settings at all it is
// today's NAME.ASC and NAME.ANS, byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace generator {

enum class Target { kPlain, kSynchronet, kMystic, kEnigma, kWwiv, kRenegade, kPcboard, kUtf8 };

// The target's name as the settings spell it ("plain", "synchronet", ...);
// also the name of the folder its files go to on a clash.
std::string_view TargetName(Target target);

struct OutputSettings {
  std::vector<Target> targets = {Target::kPlain};
  bool sauce = false;       // a SAUCE record after every ANSI output
  bool lower_case = false;  // ".asc", not ".ASC"
  bool operator==(const OutputSettings&) const = default;
};

// A setting refused: `what` names the bad value or line in words fit for an
// error message ("unknown target 'mystik'").
struct SettingsError {
  std::string what;
};

// "mystic,wwiv": the targets in order, each once (a repeat is dropped).
// Names are taken in any case, blanks around them ignored. An empty list, an
// empty item or an unknown name is an error.
std::optional<std::vector<Target>> ParseTargetList(std::string_view list, SettingsError& error);

// Reads the lines of the configuration file after its first (the board's
// name) into `settings`: "target=LIST", "sauce=on|off", "names=lower|upper",
// the key in any case, blanks around key and value ignored. A line without
// "=" is a note and has no effect, as every further line had before; a line
// with one must be a setting. False, with `error`, for the first bad line
// (numbered from 1 for the file's first line).
bool ParseSettingsLines(const std::vector<std::string>& lines_after_first, OutputSettings& settings,
                        SettingsError& error);

}  // namespace generator
