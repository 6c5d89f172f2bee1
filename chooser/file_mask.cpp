#include "chooser/file_mask.h"

#include <filesystem>

#include "ui/ascii.h"
#include "ui/display_name.h"

namespace chooser {
namespace {

// The length of the character at name[n] when it is the same as the one at
// mask[m] (ASCII letters regardless of case), else 0.
std::size_t SameChar(std::string_view name, std::size_t n, std::string_view mask, std::size_t m) {
  const char a = name[n], b = mask[m];
  if (((static_cast<unsigned char>(a) | static_cast<unsigned char>(b)) & 0x80) == 0) {
    return ui::AsciiUpper(a) == ui::AsciiUpper(b) ? 1 : 0;
  }
  const std::size_t length = ui::NameCharLength(name, n);
  if (length != ui::NameCharLength(mask, m)) return 0;
  return name.substr(n, length) == mask.substr(m, length) ? length : 0;
}

// Glob matching with one pending "*": on a mismatch the last star takes one
// more character. Linear in practice, never exponential. Both texts are
// walked a whole character at a time.
bool Glob(std::string_view name, std::string_view mask) {
  std::size_t n = 0, m = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      star_n = n;
    } else if (m < mask.size() && mask[m] == '?') {
      ++m;
      n += ui::NameCharLength(name, n);
    } else if (const std::size_t same = m < mask.size() ? SameChar(name, n, mask, m) : 0) {
      m += same;
      n += same;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      star_n += ui::NameCharLength(name, star_n);
      n = star_n;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (!name.empty() && name.front() == '.' && (mask.empty() || mask.front() != '.')) return false;
  if (Glob(name, mask)) return true;
  if (mask.size() >= 2 && mask.ends_with(".*") && name.find('.') == std::string_view::npos) {
    return Glob(name, mask.substr(0, mask.size() - 2));
  }
  return false;
}

SplitName SplitAtLastSlash(std::string_view text) {
  const std::size_t slash = text.rfind('/');
  if (slash == std::string_view::npos) return {"", std::string(text)};
  return {std::string(text.substr(0, slash + 1)), std::string(text.substr(slash + 1))};
}

std::string ResolveDirectory(std::string_view base, std::string_view path) {
  std::filesystem::path p(path);
  if (!p.is_absolute()) p = std::filesystem::path(base) / p;
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out.empty()) out.assign(1, '/');
  return out;
}

NameBoxAction NameBoxEnter(std::string_view typed, std::string_view shown_directory) {
  const SplitName split = SplitAtLastSlash(typed);
  NameBoxAction action;
  action.directory = split.directory.empty() ? std::string(shown_directory)
                                             : ResolveDirectory(shown_directory, split.directory);
  action.mask = split.file.empty() ? "*.*" : split.file;
  return action;
}

std::string ChosenName(std::string_view typed, std::string_view shown_directory,
                       std::string_view highlighted_file) {
  const bool name_typed = !typed.empty() && !HasWildcard(typed);
  if (name_typed && typed.front() == '/') return std::string(typed);
  std::string name(shown_directory);
  if (!name.ends_with('/')) name += '/';
  name += name_typed ? typed : highlighted_file;
  return name;
}

}  // namespace chooser
