#include "terminal/description/terminfo.h"

#include <curses.h>
#include <term.h>
// term.h defines macros named after capabilities; these clash with ours.
#undef lines
#undef columns

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace terminal {
namespace {

// The capabilities of the entry that setupterm loaded are read by the names
// term.h gives them (cursor_address for cup, max_colors for colors, ...);
// those that term.h does not name, the extensions such as Ss, by tigetstr,
// which finds an extended name too.

// A string capability's text; nothing when the entry has none (absent or
// cancelled, or the name is not a string's).
TerminfoEntry::Text Text(const char* text) {
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return std::nullopt;
  return std::string(text);
}

}  // namespace

bool LoadTerminfo() {
  int setup_error = 0;
  return cur_term != nullptr || setupterm(nullptr, STDOUT_FILENO, &setup_error) == OK;
}

std::string WhyNoTerminfo() {
  // ncurses says "not found" also when the file could not be opened (no file
  // descriptor left); what errno it leaves belongs to its last look
  // elsewhere. A descriptor asked for here tells.
  const int probe = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (probe < 0) return std::string(": cannot read its terminfo entry: ") + std::strerror(errno);
  close(probe);
  // Over SSH the far side often lacks the entry of a newer terminal; nearly
  // all of them understand xterm's.
  return " (no terminfo entry for it; try TERM=xterm-256color)";
}

TerminfoEntry ReadTerminfo() {
  TerminfoEntry entry;
  entry.cup = Text(cursor_address);
  entry.hpa = Text(column_address);
  entry.cuf = Text(parm_right_cursor);
  entry.cub = Text(parm_left_cursor);
  entry.cuu = Text(parm_up_cursor);
  entry.cud = Text(parm_down_cursor);
  entry.cud1 = Text(cursor_down);
  entry.cub1 = Text(cursor_left);
  entry.civis = Text(cursor_invisible);
  entry.cnorm = Text(cursor_normal);
  entry.cvvis = Text(cursor_visible);
  entry.ss = Text(tigetstr("Ss"));
  entry.rep = Text(repeat_char);
  entry.ech = Text(erase_chars);
  entry.el = Text(clr_eol);
  entry.csr = Text(change_scroll_region);
  entry.ind = Text(scroll_forward);
  entry.ri = Text(scroll_reverse);
  entry.indn = Text(parm_index);
  entry.rin = Text(parm_rindex);
  entry.smglr = Text(set_lr_margin);
  entry.ht = Text(tab);
  entry.hts = Text(set_tab);
  entry.tbc = Text(clear_all_tabs);
  entry.it = init_tabs > 0 ? init_tabs : 0;
  entry.setaf = Text(set_a_foreground);
  entry.setab = Text(set_a_background);
  entry.setf = Text(set_foreground);
  entry.setb = Text(set_background);
  entry.colors = TerminfoColors();
  entry.acsc = Text(acs_chars);
  entry.smacs = Text(enter_alt_charset_mode);
  entry.rmacs = Text(exit_alt_charset_mode);
  entry.enacs = Text(ena_acs);
  entry.bel = Text(bell);
  entry.smcup = Text(enter_ca_mode);
  entry.rmcup = Text(exit_ca_mode);
  entry.rmkx = Text(keypad_local);
  entry.kmous = Text(key_mouse);
  entry.am = auto_right_margin > 0;
  entry.bce = back_color_erase > 0;
  return entry;
}

int TerminfoColors() {
  if (cur_term == nullptr) return 0;
  const int colors = max_colors;
  return colors > 0 ? colors : 0;
}

std::string ExpandCapability(const std::string& text, int first, int second) {
  const char* expanded = tiparm(text.c_str(), first, second);
  if (expanded == nullptr) return {};
  std::string out = expanded;
  // Delays ($<5>, $<2/>) are for tputs; the terminal never sees them.
  for (std::size_t at; (at = out.find("$<")) != std::string::npos;) {
    const std::size_t end = out.find('>', at);
    if (end == std::string::npos) break;
    out.erase(at, end - at + 1);
  }
  return out;
}

}  // namespace terminal
