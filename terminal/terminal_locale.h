// terminal/: the terminal backend's parts (terminal_backend.h puts them
// together).
//
// The locale: the screen is drawn in UTF-8 (the glyphs of code page 437
// need it). A UTF-8 locale says the terminal takes it; so, in practice, does
// the C or POSIX locale (plain ASCII), which is what LANG unset gives over
// SSH or in a minimal system. A locale of another character set
// (ISO-8859-1, KOI8-R) means a terminal that would show the UTF-8 as
// garbage and send its own bytes for letters: it is refused before the
// terminal is touched.
#pragma once

#include <string>
#include <string_view>

namespace terminal {

// Whether the name of a locale says by itself that the screen can be drawn
// in it: C and POSIX (and the empty name, which is C), and every name whose
// character set is UTF-8, in any of the spellings the C library takes
// ("C.UTF-8", "en_US.utf8", "sr_RS.UTF-8@latin"). Such a locale need not be
// loaded to learn it: loaded, it is UTF-8; missing, the C locale stays. Any
// other name ("en_US", "de_DE@euro", an alias) takes the locale itself to
// tell.
bool LocaleNameIsDrawable(std::string_view name);

// Why the screen cannot be drawn in the environment's locale; empty when it
// can. The locale is loaded only when its name does not say it: loading
// C.UTF-8 took a sixteenth of the instructions from exec to the first frame
// (the C library reads its alias file, then finds and maps the locale's own
// files). The program does its own UTF-8 both ways and calls nothing that
// depends on the locale, so the C locale is left as it is otherwise.
std::string LocaleRefusal();

}  // namespace terminal
