#include "terminal/terminal_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>

namespace terminal {
namespace {

// The name of the locale that setlocale(LC_CTYPE, "") would load: the first
// of LC_ALL, LC_CTYPE and LANG that is set and not empty; "" for none (C).
std::string_view CharacterTypeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return {};
}

// The characters of bytes 0x80..0xFF in the loaded locale, where each is
// one; none in a locale of characters of several bytes (EUC-JP, GB18030).
std::array<char32_t, 128> HighCharacters() {
  std::array<char32_t, 128> high{};
  if (MB_CUR_MAX != 1) return high;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char byte = static_cast<char>(b);
    std::mbstate_t state{};
    wchar_t wide = 0;
    if (std::mbrtowc(&wide, &byte, 1, &state) == 1 && !std::iswcntrl(static_cast<wint_t>(wide))) {
      high[b - 0x80] = static_cast<char32_t>(wide);
    }
  }
  return high;
}

}  // namespace

LocaleCharset ReadLocaleCharset() {
  LocaleCharset result;
  if (const std::optional<bool> utf8 = Utf8ByLocaleName(CharacterTypeLocaleName())) {
    result.is_c = !*utf8;
    return result;
  }
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    result.is_c = true;  // not installed: the C locale stays
    return result;
  }
  const char* codeset = nl_langinfo(CODESET);
  const std::string name = codeset != nullptr ? codeset : "";
  if (name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII" || name.empty()) {
    result.is_c = true;
  } else if (name != "UTF-8") {
    result.charset.utf8 = false;
    result.charset.high = HighCharacters();
  }
  std::setlocale(LC_CTYPE, "C");
  return result;
}

std::optional<bool> Utf8ByLocaleName(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return false;
  // language[_territory][.codeset][@modifier]; the C library compares
  // codesets with case and punctuation left out ("UTF-8", "utf8", "UTF_8").
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string normalized;
  for (const char c : codeset) {
    if (c >= 'A' && c <= 'Z') {
      normalized += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      normalized += c;
    }
  }
  if (normalized == "utf8") return true;
  return std::nullopt;
}

}  // namespace terminal
