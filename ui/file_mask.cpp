#include "ui/file_mask.h"

#include <filesystem>

#include "ui/ascii.h"
#include "ui/cp437.h"

namespace ui {
namespace {

// The length of the UTF-8 sequence that `lead` starts and its payload bits;
// 0 when `lead` cannot start one.
int Utf8Length(unsigned char lead, char32_t* bits) {
  int len = 0;
  if (lead < 0x80) {
    *bits = lead;
    len = 1;
  } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
    *bits = lead & 0x1Fu;
    len = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    *bits = lead & 0x0Fu;
    len = 3;
  } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
    *bits = lead & 0x07u;
    len = 4;
  }
  return len;
}

// The length of the character that starts at `at`: of the UTF-8 sequence
// there, or 1 when none is (a stray byte is a character of its own).
std::size_t CharLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  char32_t cp = 0;
  const auto len = static_cast<std::size_t>(Utf8Length(lead, &cp));
  if (len < 2 || at + len > text.size()) return 1;
  for (std::size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
  }
  return len;
}

// The length of the character at name[n] when it is the same as the one at
// mask[m] (ASCII letters regardless of case), else 0.
std::size_t SameChar(std::string_view name, std::size_t n, std::string_view mask, std::size_t m) {
  const char a = name[n], b = mask[m];
  if (((static_cast<unsigned char>(a) | static_cast<unsigned char>(b)) & 0x80) == 0) {
    return AsciiUpper(a) == AsciiUpper(b) ? 1 : 0;
  }
  const std::size_t length = CharLength(name, n);
  if (length != CharLength(mask, m)) return 0;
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
      n += CharLength(name, n);
    } else if (const std::size_t same = m < mask.size() ? SameChar(name, n, mask, m) : 0) {
      m += same;
      n += same;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      star_n += CharLength(name, star_n);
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

std::string ShortenFromLeft(std::string_view text, int width) {
  if (width <= 0) return "";
  const auto w = static_cast<std::size_t>(width);
  if (text.size() <= w) return std::string(text);
  if (w <= 3) return std::string(text.substr(text.size() - w));
  return "..." + std::string(text.substr(text.size() - (w - 3)));
}

std::string ShortenInMiddle(std::string_view text, int width) {
  if (width <= 0) return "";
  const auto w = static_cast<std::size_t>(width);
  if (text.size() <= w) return std::string(text);
  if (w <= 3) return std::string(text.substr(text.size() - w));
  const std::size_t head = (w - 3) / 3;
  const std::size_t tail = w - 3 - head;
  return std::string(text.substr(0, head)) + "..." + std::string(text.substr(text.size() - tail));
}

std::string DisplayName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    char32_t cp = 0;
    const auto lead = static_cast<unsigned char>(name[i]);
    const int len = Utf8Length(lead, &cp);
    bool valid = len > 0 && i + static_cast<std::size_t>(len) <= name.size();
    for (int k = 1; valid && k < len; ++k) {
      const auto b = static_cast<unsigned char>(name[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Overlong forms and surrogates are not valid UTF-8 either.
    if (valid && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                  (cp >= 0xD800 && cp <= 0xDFFF))) {
      valid = false;
    }
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(len);
    if (cp < 0x20 || cp == 0x7F) {
      out += '?';
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      const auto glyph = UnicodeToCp437(cp);
      out += glyph && *glyph != 0 ? static_cast<char>(*glyph) : '?';
    }
  }
  return out;
}

std::string FileSystemName(std::string_view typed) {
  std::string out;
  out.reserve(typed.size());
  for (const char c : typed) AppendCp437AsUtf8(out, static_cast<std::uint8_t>(c));
  return out;
}

}  // namespace ui
