#include "terminal/description/terminal_description.h"

#include <string_view>

#include "ui/screen.h"

namespace terminal {
namespace {

// Whether a capability's text is `form` exactly.
bool Is(const TerminfoEntry::Text& text, std::string_view form) { return text && *text == form; }

bool NonEmpty(const TerminfoEntry::Text& text) { return text && !text->empty(); }

std::string Or(const TerminfoEntry::Text& text, std::string_view fallback = {}) {
  return text ? *text : std::string(fallback);
}

// Whether a capability's text gives the ANSI form the renderer writes: the
// form xterm's entry has (`usual`) is taken at its word, without the cost of
// expanding it; any other is expanded for a sample count.
bool HasAnsiForm(const TerminfoEntry::Text& text, std::string_view usual, int sample,
                 std::string_view expected) {
  if (!text) return false;
  if (*text == usual) return true;
  return ExpandCapability(*text, sample) == expected;
}

}  // namespace

TerminalDescription Describe(const TerminfoEntry& entry, const TerminalEnvironment& environment) {
  TerminalDescription description;
  description.places_cursor = Is(entry.cup, "\033[%i%p1%d;%p2%dH") ||
                              (entry.cup && ExpandCapability(*entry.cup, 4, 9) == "\033[5;10H");

  TerminalCaps& caps = description.caps;
  const bool can_color = (NonEmpty(entry.setaf) && NonEmpty(entry.setab)) ||
                         (NonEmpty(entry.setf) && NonEmpty(entry.setb));
  caps.colors =
      entry.colors > 0 && can_color && !environment.no_color ? (entry.colors >= 16 ? 16 : 8) : 0;
  caps.sets_cursor_shape = NonEmpty(entry.ss);
  caps.civis = Or(entry.civis);
  caps.cnorm = Or(entry.cnorm);
  caps.cvvis = Or(entry.cvvis, caps.cnorm);
  // hpa counts columns from 0.
  caps.moves.hpa = HasAnsiForm(entry.hpa, "\033[%i%p1%dG", 11, "\033[12G");
  caps.moves.cuf = HasAnsiForm(entry.cuf, "\033[%p1%dC", 12, "\033[12C");
  caps.moves.cub = HasAnsiForm(entry.cub, "\033[%p1%dD", 12, "\033[12D");
  caps.moves.cuu = HasAnsiForm(entry.cuu, "\033[%p1%dA", 12, "\033[12A");
  caps.moves.cud = HasAnsiForm(entry.cud, "\033[%p1%dB", 12, "\033[12B");
  caps.lf_down = Is(entry.cud1, "\n");
  caps.bs_left = Is(entry.cub1, "\b");

  caps.rep = Is(entry.rep, "%p1%c\033[%p2%{1}%-%db") && !environment.screen;
  caps.rep_multibyte = caps.rep && !environment.tmux;
  caps.ech = Is(entry.ech, "\033[%p1%dX");
  // tmux erases to the end of a row in the background alone: the cells keep
  // no foreground, and every client (one that attaches later too) shows
  // them so. Spaces written or repeated keep their colours.
  caps.el = Is(entry.el, "\033[K") && !environment.screen && !environment.tmux;
  // screen erases and scrolls in the default background unless its
  // screenrc says `defbce on`, whatever the entry inside it claims.
  caps.bce = entry.bce && !environment.screen;
  caps.csr = Is(entry.csr, "\033[%i%p1%d;%p2%dr");
  caps.ind = Is(entry.ind, "\n");
  caps.ri = Is(entry.ri, "\033M");
  caps.indn = Is(entry.indn, "\033[%p1%dS");
  caps.rin = Is(entry.rin, "\033[%p1%dT");
  caps.tabs = Is(entry.ht, "\t") && Is(entry.hts, "\033H") && Is(entry.tbc, "\033[3g");
  caps.auto_margin = entry.am;
  caps.exact_size = true;

  description.mouse = NonEmpty(entry.kmous) || environment.term.starts_with("xterm");
  description.asks_lr_margins = Is(entry.smglr, "\033[?69h\033[%i%p1%d;%p2%ds");
  description.asks_utf8 = environment.locale_is_c && environment.charset.utf8;
  const bool linux_console = environment.term == "linux" || environment.term.starts_with("linux-");
  if (!environment.charset.utf8 || linux_console) {
    const AlternateCharset acs{Or(entry.acsc), Or(entry.smacs), Or(entry.rmacs), Or(entry.enacs)};
    caps.glyphs =
        std::make_shared<const GlyphSet>(MakeGlyphs(environment.charset, acs, linux_console));
  }
  description.bell = Or(entry.bel, "\a");
  description.enter_screen = Or(entry.smcup);
  description.leave_screen = Or(entry.rmcup);
  description.keypad_off = Or(entry.rmkx);
  if (entry.it > 0) description.tab_width = entry.it;
  return description;
}

TerminalCaps SizedCaps(const TerminalCaps& caps, int rows, int cols, bool lr_margins) {
  TerminalCaps sized = caps;
  sized.csr = caps.csr && cols <= ui::kScreenCols;
  sized.auto_margin = caps.auto_margin && cols == ui::kScreenCols;
  // 24 rows show the screen's rows 2 to 25.
  sized.first_row = rows == kLeastRows ? ui::kScreenRows - kLeastRows + 1 : 1;
  sized.exact_size = rows == ui::kScreenRows - sized.first_row + 1 && cols == ui::kScreenCols;
  sized.lr_margins = lr_margins && sized.csr;
  return sized;
}

}  // namespace terminal
