#include "generator/output_settings.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace generator {
namespace {

constexpr std::array<std::pair<Target, std::string_view>, 8> kNames = {{
    {Target::kPlain, "plain"},
    {Target::kSynchronet, "synchronet"},
    {Target::kMystic, "mystic"},
    {Target::kEnigma, "enigma"},
    {Target::kWwiv, "wwiv"},
    {Target::kRenegade, "renegade"},
    {Target::kPcboard, "pcboard"},
    {Target::kUtf8, "utf8"},
}};

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The parts one after another. Built by appending: g++ 12 at -O3 gives a
// false -Wrestrict on "x" + string.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out.append(part);
  return out;
}

std::string Quoted(std::string_view text) { return Cat({"'", text, "'"}); }

constexpr std::string_view kTargetsHint =
    " (targets: plain, synchronet, mystic, enigma, wwiv, renegade, pcboard, utf8)";

}  // namespace

std::string_view TargetName(Target target) {
  for (const auto& [t, name] : kNames) {
    if (t == target) return name;
  }
  return "plain";
}

std::optional<std::vector<Target>> ParseTargetList(std::string_view list, SettingsError& error) {
  std::vector<Target> targets;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item =
        Trimmed(list.substr(start, comma == std::string_view::npos ? list.npos : comma - start));
    if (item.empty()) {
      error.what = Cat({"empty target in list ", Quoted(list), kTargetsHint});
      return std::nullopt;
    }
    const std::string name = Lower(item);
    const auto known = std::find_if(kNames.begin(), kNames.end(),
                                    [&name](const auto& entry) { return entry.second == name; });
    if (known == kNames.end()) {
      error.what = Cat({"unknown target ", Quoted(item), kTargetsHint});
      return std::nullopt;
    }
    if (std::find(targets.begin(), targets.end(), known->first) == targets.end()) {
      targets.push_back(known->first);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return targets;
}

bool ParseSettingsLines(const std::vector<std::string>& lines_after_first, OutputSettings& settings,
                        SettingsError& error) {
  for (std::size_t i = 0; i < lines_after_first.size(); ++i) {
    const std::string_view line = lines_after_first[i];
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string where = Cat({"line ", std::to_string(i + 2), ": "});
    const std::string key = Lower(Trimmed(line.substr(0, equals)));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    if (key == "target") {
      SettingsError list_error;
      const auto targets = ParseTargetList(value, list_error);
      if (!targets) {
        error.what = Cat({where, list_error.what});
        return false;
      }
      settings.targets = *targets;
    } else if (key == "sauce") {
      const std::string v = Lower(value);
      if (v != "on" && v != "off") {
        error.what = Cat({where, "bad value ", Quoted(value), " for 'sauce' (on or off)"});
        return false;
      }
      settings.sauce = v == "on";
    } else if (key == "names") {
      const std::string v = Lower(value);
      if (v != "lower" && v != "upper") {
        error.what = Cat({where, "bad value ", Quoted(value), " for 'names' (lower or upper)"});
        return false;
      }
      settings.lower_case = v == "lower";
    } else {
      error.what = Cat({where, "unknown setting ", Quoted(Trimmed(line.substr(0, equals))),
                        " (settings: target, sauce, names)"});
      return false;
    }
  }
  return true;
}

}  // namespace generator
