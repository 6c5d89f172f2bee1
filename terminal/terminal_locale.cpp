#include "terminal/terminal_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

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

}  // namespace

std::string LocaleRefusal() {
  if (LocaleNameIsDrawable(CharacterTypeLocaleName())) return {};
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  const std::string_view name = codeset != nullptr ? codeset : "";
  if (name == "UTF-8") return {};
  if (name != "ANSI_X3.4-1968" && name != "ASCII" && name != "US-ASCII" && !name.empty()) {
    std::string message = "cannot draw in the locale's character set ";
    message += name;
    message += "; the screen needs UTF-8 (try LC_ALL=C.UTF-8 on a UTF-8 terminal)";
    return message;
  }
  return {};
}

bool LocaleNameIsDrawable(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return true;
  // language[_territory][.codeset][@modifier]; the C library compares
  // codesets with case and punctuation left out ("UTF-8", "utf8", "UTF_8").
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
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
  return normalized == "utf8";
}

}  // namespace terminal
