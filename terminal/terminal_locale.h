// terminal/: the terminal backend's parts (terminal_backend.h puts them
// together).
//
// The locale: the character set the screen is drawn in and the terminal's
// keys are read in. A UTF-8 locale says the terminal takes UTF-8. A locale
// of another character set (ISO-8859-1, KOI8-R) is drawn in that set, as
// terminal_glyphs.h says, and the bytes the terminal sends for letters are
// read in it. The C or POSIX locale (plain ASCII), which is what LANG unset
// gives over SSH or in a minimal system, says nothing of the terminal: it
// is asked (terminal_backend.h).
#pragma once

#include <optional>
#include <string_view>

#include "terminal/description/terminal_glyphs.h"

namespace terminal {

// What the name of a locale says by itself of its character set: UTF-8
// (true) for every name whose character set is UTF-8, in any of the
// spellings the C library takes ("C.UTF-8", "en_US.utf8",
// "sr_RS.UTF-8@latin"); the C locale (false) for C and POSIX and the empty
// name. Such a locale need not be loaded to learn it: loaded, it is UTF-8;
// missing, the C locale stays. Any other name ("en_US", "de_DE@euro", an
// alias) takes the locale itself to tell: nothing.
std::optional<bool> Utf8ByLocaleName(std::string_view name);

struct LocaleCharset {
  Charset charset;
  bool is_c = false;  // the C or POSIX locale, or one that cannot be loaded
};

// The character set of the environment's locale. The locale is loaded only
// when its name does not say it: loading C.UTF-8 took a sixteenth of the
// instructions from exec to the first frame (the C library reads its alias
// file, then finds and maps the locale's own files). The program does its
// own conversions both ways and calls nothing that depends on the locale,
// so the C locale is in effect afterwards.
LocaleCharset ReadLocaleCharset();

}  // namespace terminal
