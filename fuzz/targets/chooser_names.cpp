// The file chooser's name rules on any text: mask matching against a
// straightforward matcher, and what Enter in the name box and the chosen
// name make of a typed text, a shown directory and a highlighted file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chooser/file_mask.h"
#include "fuzz_support.h"
#include "ui/display_name.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The characters of a text: each UTF-8 sequence (a lead byte 0xC2..0xF4
// followed by all of its continuation bytes) is one, and so is every other
// byte.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    if (lead >= 0xC2 && lead <= 0xDF) len = 2;
    if (lead >= 0xE0 && lead <= 0xEF) len = 3;
    if (lead >= 0xF0 && lead <= 0xF4) len = 4;
    bool whole = i + len <= text.size();
    for (std::size_t k = 1; whole && k < len; ++k) {
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (!whole) len = 1;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

bool SameCharacter(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.size() == 1 ? Upper(a[0]) == Upper(b[0]) : a == b;
}

// "?" one character, "*" any run, letters regardless of case: the table of
// which prefix of the mask matches which prefix of the name, counted in
// characters.
bool GlobByTable(std::string_view name_text, std::string_view mask_text) {
  const std::vector<std::string_view> name = Characters(name_text);
  const std::vector<std::string_view> mask = Characters(mask_text);
  std::vector<std::vector<bool>> match(mask.size() + 1, std::vector<bool>(name.size() + 1, false));
  match[0][0] = true;
  for (std::size_t m = 1; m <= mask.size(); ++m) {
    for (std::size_t n = 0; n <= name.size(); ++n) {
      const std::string_view c = mask[m - 1];
      if (c == "*") {
        match[m][n] = match[m - 1][n] || (n > 0 && match[m][n - 1]);
      } else if (n > 0) {
        match[m][n] = match[m - 1][n - 1] && (c == "?" || SameCharacter(c, name[n - 1]));
      }
    }
  }
  return match[mask.size()][name.size()];
}

bool MatchesByTable(std::string_view name, std::string_view mask) {
  if (!name.empty() && name[0] == '.' && (mask.empty() || mask[0] != '.')) return false;
  if (GlobByTable(name, mask)) return true;
  return mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
         name.find('.') == std::string_view::npos &&
         GlobByTable(name, mask.substr(0, mask.size() - 2));
}

// An absolute path without "." or ".." parts, empty parts or a "/" at the
// end. A path typed with two leading slashes keeps them, as the system's
// path rules allow (Linux reads them as one).
bool IsNormalDirectory(std::string dir) {
  if (dir.starts_with("//") && !dir.starts_with("///")) dir.erase(0, 1);
  if (dir.empty() || dir[0] != '/') return false;
  if (dir == "/") return true;
  if (dir.back() == '/' || dir.find("//") != std::string::npos) return false;
  std::size_t start = 1;
  while (start <= dir.size()) {
    std::size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    const std::string_view part(dir.data() + start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::string name(input.Take(input.Below(80)));
  const std::string mask(input.Take(input.Below(80)));
  std::string shown = "/" + std::string(input.Take(input.Below(40)));
  const std::string file(input.Take(input.Below(40)));
  const std::string typed(input.Rest());

  FUZZ_CHECK(chooser::MatchesMask(name, mask) == MatchesByTable(name, mask));
  if (!name.empty() && name[0] != '.') {
    FUZZ_CHECK(chooser::MatchesMask(name, "*.*"));
    FUZZ_CHECK(chooser::MatchesMask(name, std::string(Characters(name).size(), '?')));
  }
  if (!chooser::HasWildcard(name)) {
    std::string upper = name;
    for (char& c : upper) c = Upper(c);
    FUZZ_CHECK(chooser::MatchesMask(upper, name));
  }

  // A typed name comes back from the file system's spelling byte for byte.
  std::string typed_name = typed;
  std::erase(typed_name, '\0');
  FUZZ_CHECK(ui::DisplayName(ui::FileSystemName(typed_name)) == typed_name);

  const chooser::SplitName split = chooser::SplitAtLastSlash(typed);
  FUZZ_CHECK(split.directory + split.file == typed);
  FUZZ_CHECK(split.file.find('/') == std::string::npos);
  FUZZ_CHECK(split.directory.empty() || split.directory.back() == '/');

  // The shown directory is always one the chooser resolved itself.
  shown = chooser::ResolveDirectory("/", shown);
  FUZZ_CHECK(IsNormalDirectory(shown));
  FUZZ_CHECK(IsNormalDirectory(chooser::ResolveDirectory(shown, split.directory)));

  const chooser::NameBoxAction action = chooser::NameBoxEnter(typed, shown);
  FUZZ_CHECK(IsNormalDirectory(action.directory));
  FUZZ_CHECK(action.mask == (split.file.empty() ? "*.*" : split.file));

  const std::string chosen = chooser::ChosenName(typed, shown, file);
  if (!typed.empty() && !chooser::HasWildcard(typed)) {
    FUZZ_CHECK(chosen ==
               (typed.front() == '/' ? typed : (shown == "/" ? "/" : shown + "/") + typed));
  } else {
    FUZZ_CHECK(chosen == (shown == "/" ? "/" : shown + "/") + file);
  }

  for (const int width : {0, 1, 3, 4, 13, 44}) {
    const std::string shortened = ui::ShortenFromLeft(typed, width);
    FUZZ_CHECK(shortened.size() <= static_cast<std::size_t>(width));
    if (typed.size() <= static_cast<std::size_t>(width)) FUZZ_CHECK(shortened == typed);
  }
  // One byte on the screen for each character of a name, a control
  // character shown as "?"; a name in ASCII keeps its other characters.
  const std::string shown_name = ui::DisplayName(typed);
  FUZZ_CHECK(shown_name.size() <= typed.size());
  std::string ascii_shown;
  bool ascii = true;
  for (const char c : typed) {
    const auto b = static_cast<unsigned char>(c);
    ascii = ascii && b < 0x80;
    ascii_shown += b < 0x20 || b == 0x7F ? '?' : c;
  }
  if (ascii) FUZZ_CHECK(shown_name == ascii_shown);
  return 0;
}
