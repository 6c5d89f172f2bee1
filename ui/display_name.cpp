#include "ui/display_name.h"

#include <cstdint>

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

}  // namespace

std::size_t NameCharLength(std::string_view name, std::size_t at) {
  const auto lead = static_cast<unsigned char>(name[at]);
  if (lead < 0x80) return 1;
  char32_t cp = 0;
  const auto len = static_cast<std::size_t>(Utf8Length(lead, &cp));
  if (len < 2 || at + len > name.size()) return 1;
  for (std::size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(name[at + k]) & 0xC0) != 0x80) return 1;
  }
  return len;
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
