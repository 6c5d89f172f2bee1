// terminal/description/: the terminal backend's parts (terminal_backend.h puts
// them together).
//
// The terminal's description: what the renderer and the backend may use,
// from the terminal's terminfo entry and the environment, by one pure
// function. Each capability counts only in the ANSI form that the program
// writes; one in another form counts as missing.
//
// Inside tmux or screen the entry is often the outer terminal's
// (TERM=xterm-256color set in tmux.conf): tmux 3.3 repeats only a character
// of one byte and screen repeats none, and screen erases in its own colours
// unless told; tmux erases to the end of a row in the background alone,
// without the foreground.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "terminal/description/terminal_glyphs.h"
#include "terminal/render/terminal_renderer.h"

namespace terminal {

// The capabilities of a terminfo entry that the program looks at, by their
// short names; a string capability that is absent or cancelled is nothing.
struct TerminfoEntry {
  using Text = std::optional<std::string>;
  // Cursor: cup, hpa, cuf, cub, cuu, cud, cud1, cub1; civis, cnorm, cvvis,
  // and xterm's extension Ss (the cursor's shape).
  Text cup, hpa, cuf, cub, cuu, cud, cud1, cub1;
  Text civis, cnorm, cvvis, ss;
  // Runs and scrolls: rep, ech, el, csr, ind, ri, indn, rin, smglr.
  Text rep, ech, el, csr, ind, ri, indn, rin, smglr;
  // Tab stops: ht, hts, tbc, and the columns between the usual ones (it;
  // 0: not given).
  Text ht, hts, tbc;
  int it = 0;
  // Colours: setaf, setab, setf, setb, and the number of colours (0: none).
  Text setaf, setab, setf, setb;
  int colors = 0;
  // The line-drawing set: acsc, smacs, rmacs, enacs.
  Text acsc, smacs, rmacs, enacs;
  // The rest: bel, smcup, rmcup, rmkx, kmous.
  Text bel, smcup, rmcup, rmkx, kmous;
  bool am = false;   // automatic margins
  bool bce = false;  // erasing fills in the current background
};

// What of the environment tells about the terminal.
// Whether the value of NO_COLOR (null when unset) asks for no colours: any
// value but the empty one, as the convention has it.
inline bool NoColorAsked(const char* no_color) { return no_color != nullptr && *no_color != 0; }

struct TerminalEnvironment {
  std::string term;     // TERM
  bool tmux = false;    // TMUX is set: inside tmux
  bool screen = false;  // STY is set: inside GNU screen
  // NO_COLOR is set and not empty (NoColorAsked): the terminal is drawn
  // as one without colours.
  bool no_color = false;
  // The character set of the locale, or the one the terminal said it takes.
  Charset charset;
  // The locale is C or POSIX, which says nothing of the terminal: whether
  // it takes UTF-8 is asked (charset says UTF-8 until it answers).
  bool locale_is_c = false;
};

struct TerminalDescription {
  // The entry places the cursor as ANSI terminals do (cup); without it the
  // terminal cannot be drawn on.
  bool places_cursor = false;
  // What the renderer may use, for a terminal exactly 80 x 25 that gave no
  // answer about left and right margins (SizedCaps makes them fit the
  // terminal).
  TerminalCaps caps;
  // Mouse reports (xterm's modes 1000, 1002 and 1006) are asked for: the
  // entry knows a mouse (kmous) or the terminal is an xterm by name; a
  // VT100 or VT220 would show the requests or take them for something else.
  bool mouse = false;
  // The entry has xterm's left and right margins (smglr): the terminal is
  // asked whether it really keeps them.
  bool asks_lr_margins = false;
  // The terminal is asked whether it takes UTF-8 (in the C locale).
  bool asks_utf8 = false;
  std::string bell;          // bel, or BEL
  std::string enter_screen;  // smcup
  std::string leave_screen;  // rmcup
  std::string keypad_off;    // rmkx
  // The usual tab stops are every this many columns (it, or 8): where the
  // renderer sets its own, these are put back at the end.
  int tab_width = 8;
};

// The glyphs are those of terminal_glyphs.h: caps.glyphs, null where each
// byte is its own glyph in UTF-8.
//
// The description of the terminal of `entry` in `environment`.
TerminalDescription Describe(const TerminfoEntry& entry, const TerminalEnvironment& environment);

// `caps` (a description's) on a terminal of `rows` x `cols`, which said
// (`lr_margins`) that it keeps left and right margins: a scroll region spans
// whole rows, and on a terminal wider than the screen's 80 columns they
// would scroll too and come in blank in the colours of the field, so there
// is none; automatic margins put a glyph at the start of the next row only
// where the terminal is exactly 80 columns wide. A terminal of 24 rows shows
// the screen from its row 2 (first_row).
TerminalCaps SizedCaps(const TerminalCaps& caps, int rows, int cols, bool lr_margins);

// What a parameterised capability gives for the parameters, its padding
// ($<5>) left out; empty when it gives nothing.
std::string ExpandCapability(const std::string& text, int first, int second = 0);

}  // namespace terminal
