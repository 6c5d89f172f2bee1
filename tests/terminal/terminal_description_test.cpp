// The terminal's description from terminfo entries as Debian's ncurses has
// them (infocmp -1 -x) and from the environment.
#include "terminal/terminal_description.h"

#include <gtest/gtest.h>

#include <string>

namespace terminal {
namespace {

TerminfoEntry Xterm256() {
  TerminfoEntry e;
  e.cup = "\033[%i%p1%d;%p2%dH";
  e.hpa = "\033[%i%p1%dG";
  e.cuf = "\033[%p1%dC";
  e.cub = "\033[%p1%dD";
  e.cuu = "\033[%p1%dA";
  e.cud = "\033[%p1%dB";
  e.cud1 = "\n";
  e.cub1 = "\b";
  e.civis = "\033[?25l";
  e.cnorm = "\033[?12l\033[?25h";
  e.cvvis = "\033[?12;25h";
  e.ss = "\033[%p1%d q";
  e.rep = "%p1%c\033[%p2%{1}%-%db";
  e.ech = "\033[%p1%dX";
  e.el = "\033[K";
  e.csr = "\033[%i%p1%d;%p2%dr";
  e.ind = "\n";
  e.ri = "\033M";
  e.indn = "\033[%p1%dS";
  e.rin = "\033[%p1%dT";
  e.smglr = "\033[?69h\033[%i%p1%d;%p2%ds";
  e.setaf = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  e.setab = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  e.colors = 256;
  e.bel = "\a";
  e.smcup = "\033[?1049h\033[22;0;0t";
  e.rmcup = "\033[?1049l\033[23;0;0t";
  e.rmkx = "\033[?1l\033>";
  e.kmous = "\033[<";
  e.am = true;
  e.bce = true;
  return e;
}

TerminfoEntry Vt100() {
  TerminfoEntry e;
  e.cup = "\033[%i%p1%d;%p2%dH$<5>";  // padded: expanded to be judged
  e.cuf = "\033[%p1%dC";
  e.cub = "\033[%p1%dD";
  e.cuu = "\033[%p1%dA";
  e.cud = "\033[%p1%dB";
  e.cud1 = "\n";
  e.cub1 = "\b";
  e.el = "\033[K$<3>";
  e.csr = "\033[%i%p1%d;%p2%dr";
  e.ind = "\n";
  e.ri = "\033M$<5>";
  e.bel = "\a";
  e.rmkx = "\033[?1l\033>";
  e.am = true;
  return e;
}

TerminfoEntry Linux() {
  TerminfoEntry e = Xterm256();
  e.cnorm = "\033[?25h\033[?0c";
  e.cvvis = "\033[?25h\033[?8c";
  e.ss.reset();
  e.rep.reset();
  e.indn.reset();
  e.rin.reset();
  e.smglr.reset();
  e.smcup.reset();
  e.rmcup.reset();
  e.setaf = "\033[3%p1%dm";
  e.setab = "\033[4%p1%dm";
  e.colors = 8;
  e.kmous = "\033[M";
  return e;
}

// What a description gives, in short: the colours, then each capability
// the renderer may use.
std::string Summary(const TerminalDescription& d) {
  const TerminalCaps& c = d.caps;
  std::string s = std::to_string(c.colors);
  auto add = [&s](bool on, const char* name) {
    if (on) s += std::string(" ") + name;
  };
  add(d.places_cursor, "cup");
  add(c.moves.hpa, "hpa");
  add(c.moves.cuf, "cuf");
  add(c.moves.cub, "cub");
  add(c.moves.cuu, "cuu");
  add(c.moves.cud, "cud");
  add(c.lf_down, "lf");
  add(c.bs_left, "bs");
  add(c.sets_cursor_shape, "Ss");
  add(c.rep, "rep");
  add(c.rep_multibyte, "rep-utf8");
  add(c.ech, "ech");
  add(c.el, "el");
  add(c.bce, "bce");
  add(c.csr, "csr");
  add(c.ind, "ind");
  add(c.ri, "ri");
  add(c.indn, "indn");
  add(c.rin, "rin");
  add(c.auto_margin, "am");
  add(d.asks_lr_margins, "ask-margins");
  add(d.mouse, "mouse");
  return s;
}

TEST(TerminalDescriptionTest, EachCapabilityCountsInTheFormTheProgramWrites) {
  TerminfoEntry odd_forms = Xterm256();
  odd_forms.hpa = "\033[%p1%dG";        // counts from 1: the wrong column
  odd_forms.cuf = "\033[%p1%{0}%+%dC";  // another spelling of the same
  odd_forms.rep = "%p1%c\033[%p2%db";   // one more than asked
  odd_forms.cup = "\033[%p2%d;%p1%dH";  // column first
  TerminfoEntry no_colour_strings = Xterm256();
  no_colour_strings.setaf = "";
  no_colour_strings.setf.reset();
  TerminfoEntry cancelled = Vt100();
  cancelled.cup.reset();

  const struct {
    const char* name;
    TerminfoEntry entry;
    TerminalEnvironment environment;
    const char* summary;
  } cases[] = {
      {"xterm-256color",
       Xterm256(),
       {"xterm-256color", false, false},
       "16 cup hpa cuf cub cuu cud lf bs Ss rep rep-utf8 ech el bce csr ind ri indn rin am "
       "ask-margins mouse"},
      // Inside tmux with the outer terminal's entry: a repeat of one byte
      // only, and no erase to the end of a row (it loses the foreground).
      {"xterm-256color in tmux",
       Xterm256(),
       {"xterm-256color", true, false},
       "16 cup hpa cuf cub cuu cud lf bs Ss rep ech bce csr ind ri indn rin am ask-margins "
       "mouse"},
      // Inside screen: no repeat at all.
      {"xterm-256color in screen",
       Xterm256(),
       {"xterm-256color", false, true},
       "16 cup hpa cuf cub cuu cud lf bs Ss ech bce csr ind ri indn rin am ask-margins mouse"},
      // Padding is for tputs: a padded cup still places the cursor, a
      // padded ri is not ESC M.
      {"vt100", Vt100(), {"vt100", false, false}, "0 cup cuf cub cuu cud lf bs csr ind am"},
      {"linux",
       Linux(),
       {"linux", false, false},
       "8 cup hpa cuf cub cuu cud lf bs ech el bce csr ind ri am mouse"},
      {"xterm-256color, odd forms",
       odd_forms,
       {"xterm-256color", false, false},
       "16 cuf cub cuu cud lf bs Ss ech el bce csr ind ri indn rin am ask-margins mouse"},
      {"colours without strings",
       no_colour_strings,
       {"xterm-256color", false, false},
       "0 cup hpa cuf cub cuu cud lf bs Ss rep rep-utf8 ech el bce csr ind ri indn rin am "
       "ask-margins mouse"},
      // The mouse by name: an xterm whose entry lacks kmous.
      {"no cup, an xterm by name",
       cancelled,
       {"xterm-old", false, false},
       "0 cuf cub cuu cud lf bs csr ind am mouse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Summary(Describe(c.entry, c.environment)), c.summary);
  }
}

TEST(TerminalDescriptionTest, StringsComeFromTheEntryOrTheirDefaults) {
  const TerminalDescription xterm = Describe(Xterm256(), {"xterm-256color", false, false});
  EXPECT_EQ(xterm.caps.civis, "\033[?25l");
  EXPECT_EQ(xterm.caps.cnorm, "\033[?12l\033[?25h");
  EXPECT_EQ(xterm.caps.cvvis, "\033[?12;25h");
  EXPECT_EQ(xterm.enter_screen, "\033[?1049h\033[22;0;0t");
  EXPECT_EQ(xterm.leave_screen, "\033[?1049l\033[23;0;0t");
  EXPECT_EQ(xterm.keypad_off, "\033[?1l\033>");
  EXPECT_EQ(xterm.bell, "\a");
  // Without cvvis the very visible cursor is the normal one; without bel
  // the bell is BEL; without civis nothing hides the cursor.
  TerminfoEntry bare = Xterm256();
  bare.cvvis.reset();
  bare.bel.reset();
  bare.civis.reset();
  bare.smcup.reset();
  const TerminalDescription plain = Describe(bare, {"xterm-256color", false, false});
  EXPECT_EQ(plain.caps.cvvis, "\033[?12l\033[?25h");
  EXPECT_EQ(plain.bell, "\a");
  EXPECT_EQ(plain.caps.civis, "");
  EXPECT_EQ(plain.enter_screen, "");
}

// 24 rows show the screen from its row 2, and are then all of it.
TEST(TerminalDescriptionTest, TheTerminalsSizeDecidesRegionsWrapsAndTheFirstRow) {
  const TerminalCaps described = Describe(Xterm256(), {"xterm-256color", false, false}).caps;
  const struct {
    int rows, cols;
    bool margins_answer;
    bool csr, auto_margin, exact_size, lr_margins;
    int first_row;
  } cases[] = {
      {25, 80, false, true, true, true, false, 1},
      {25, 80, true, true, true, true, true, 1},
      {40, 80, true, true, true, false, true, 1},
      {25, 81, true, false, false, false, false, 1},
      {50, 132, false, false, false, false, false, 1},
      {24, 80, false, true, true, true, false, 2},
      {24, 80, true, true, true, true, true, 2},
      {24, 100, false, false, false, false, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    const TerminalCaps sized = SizedCaps(described, c.rows, c.cols, c.margins_answer);
    EXPECT_EQ(sized.csr, c.csr);
    EXPECT_EQ(sized.auto_margin, c.auto_margin);
    EXPECT_EQ(sized.exact_size, c.exact_size);
    EXPECT_EQ(sized.lr_margins, c.lr_margins);
    EXPECT_EQ(sized.first_row, c.first_row);
  }
}

}  // namespace
}  // namespace terminal
