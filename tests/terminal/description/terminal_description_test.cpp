// The terminal's description from terminfo entries as Debian's ncurses has
// them (infocmp -1 -x) and from the environment.
#include "terminal/description/terminal_description.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace terminal {
namespace {

TerminalEnvironment Env(const char* term, bool tmux = false, bool screen = false) {
  TerminalEnvironment environment;
  environment.term = term;
  environment.tmux = tmux;
  environment.screen = screen;
  return environment;
}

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
  e.ht = "\t";
  e.hts = "\033H";
  e.tbc = "\033[3g";
  e.it = 8;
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
  e.ht = "\t";
  e.hts = "\033H";
  e.tbc = "\033[3g";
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
  add(c.tabs, "tabs");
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
  TerminfoEntry no_tab_set = Vt100();
  no_tab_set.hts.reset();

  const struct {
    const char* name;
    TerminfoEntry entry;
    TerminalEnvironment environment;
    const char* summary;
  } cases[] = {
      {"xterm-256color", Xterm256(), Env("xterm-256color", false, false),
       "16 cup hpa cuf cub cuu cud lf bs Ss rep rep-utf8 ech el bce csr ind ri indn rin tabs am "
       "ask-margins mouse"},
      // Inside tmux with the outer terminal's entry: a repeat of one byte
      // only, and no erase to the end of a row (it loses the foreground).
      {"xterm-256color in tmux", Xterm256(), Env("xterm-256color", true, false),
       "16 cup hpa cuf cub cuu cud lf bs Ss rep ech bce csr ind ri indn rin tabs am ask-margins "
       "mouse"},
      // Inside screen: no repeat at all, and erasing and scrolling fill in
      // the default background, not the current one.
      {"xterm-256color in screen", Xterm256(), Env("xterm-256color", false, true),
       "16 cup hpa cuf cub cuu cud lf bs Ss ech csr ind ri indn rin tabs am ask-margins mouse"},
      // Padding is for tputs: a padded cup still places the cursor, a
      // padded ri is not ESC M.
      {"vt100", Vt100(), Env("vt100", false, false), "0 cup cuf cub cuu cud lf bs csr ind tabs am"},
      // Stops that cannot be set are not the program's to use.
      {"vt100 without hts", no_tab_set, Env("vt100", false, false),
       "0 cup cuf cub cuu cud lf bs csr ind am"},
      {"linux", Linux(), Env("linux", false, false),
       "8 cup hpa cuf cub cuu cud lf bs ech el bce csr ind ri tabs am mouse"},
      {"xterm-256color, odd forms", odd_forms, Env("xterm-256color", false, false),
       "16 cuf cub cuu cud lf bs Ss ech el bce csr ind ri indn rin tabs am ask-margins mouse"},
      {"colours without strings", no_colour_strings, Env("xterm-256color", false, false),
       "0 cup hpa cuf cub cuu cud lf bs Ss rep rep-utf8 ech el bce csr ind ri indn rin tabs am "
       "ask-margins mouse"},
      // The mouse by name: an xterm whose entry lacks kmous.
      {"no cup, an xterm by name", cancelled, Env("xterm-old", false, false),
       "0 cuf cub cuu cud lf bs csr ind tabs am mouse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Summary(Describe(c.entry, c.environment)), c.summary);
  }
}

TEST(TerminalDescriptionTest, StringsComeFromTheEntryOrTheirDefaults) {
  const TerminalDescription xterm = Describe(Xterm256(), Env("xterm-256color", false, false));
  EXPECT_EQ(xterm.caps.civis, "\033[?25l");
  EXPECT_EQ(xterm.caps.cnorm, "\033[?12l\033[?25h");
  EXPECT_EQ(xterm.caps.cvvis, "\033[?12;25h");
  EXPECT_EQ(xterm.enter_screen, "\033[?1049h\033[22;0;0t");
  EXPECT_EQ(xterm.leave_screen, "\033[?1049l\033[23;0;0t");
  EXPECT_EQ(xterm.keypad_off, "\033[?1l\033>");
  EXPECT_EQ(xterm.bell, "\a");
  EXPECT_EQ(xterm.tab_width, 8);
  TerminfoEntry wide_tabs = Xterm256();
  wide_tabs.it = 4;
  EXPECT_EQ(Describe(wide_tabs, Env("xterm-256color")).tab_width, 4);
  // Without cvvis the very visible cursor is the normal one; without bel
  // the bell is BEL; without civis nothing hides the cursor.
  TerminfoEntry bare = Xterm256();
  bare.cvvis.reset();
  bare.bel.reset();
  bare.civis.reset();
  bare.smcup.reset();
  const TerminalDescription plain = Describe(bare, Env("xterm-256color", false, false));
  EXPECT_EQ(plain.caps.cvvis, "\033[?12l\033[?25h");
  EXPECT_EQ(plain.bell, "\a");
  EXPECT_EQ(plain.caps.civis, "");
  EXPECT_EQ(plain.enter_screen, "");
  EXPECT_EQ(plain.tab_width, 8) << "without it, every 8 columns";
}

// NO_COLOR set to anything but the empty string: the terminal is drawn as
// one without colours, whatever its entry has.
TEST(TerminalDescriptionTest, NoColorGivesTheLookOfATerminalWithoutColours) {
  EXPECT_FALSE(NoColorAsked(nullptr));
  EXPECT_FALSE(NoColorAsked(""));
  EXPECT_TRUE(NoColorAsked("1"));
  EXPECT_TRUE(NoColorAsked("0"));
  TerminalEnvironment no_color = Env("xterm-256color");
  no_color.no_color = true;
  EXPECT_EQ(Describe(Xterm256(), Env("xterm-256color")).caps.colors, 16);
  EXPECT_EQ(Describe(Xterm256(), no_color).caps.colors, 0);
}

// 24 rows show the screen from its row 2, and are then all of it.
TEST(TerminalDescriptionTest, TheTerminalsSizeDecidesRegionsWrapsAndTheFirstRow) {
  const TerminalCaps described = Describe(Xterm256(), Env("xterm-256color", false, false)).caps;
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

// What the glyphs of `bytes` (code page 437) are sent as, one a word: a
// glyph in the line-drawing set as <c>, any other as its bytes.
std::string Sent(const TerminalDescription& d, std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (!out.empty()) out += ' ';
    if (!d.caps.glyphs) {
      out += "(utf-8)";
      continue;
    }
    const Glyph& glyph = d.caps.glyphs->glyphs[static_cast<std::uint8_t>(c)];
    if (glyph.alternate) out += '<';
    out.append(glyph.bytes, glyph.size);
    if (glyph.alternate) out += '>';
  }
  return out;
}

Charset Latin1() {
  Charset set;
  set.utf8 = false;
  for (int b = 0xA0; b <= 0xFF; ++b) set.high[b - 0x80] = static_cast<char32_t>(b);
  return set;
}

// ASCII: the C locale on a terminal that said it does not take UTF-8.
Charset Ascii() {
  Charset set;
  set.utf8 = false;
  return set;
}

TerminalEnvironment InCharset(const char* term, const Charset& charset, bool c_locale = false) {
  TerminalEnvironment environment = Env(term);
  environment.charset = charset;
  environment.locale_is_c = c_locale;
  return environment;
}

// Frames ╔ ═ ╗ │ ─ ┌, é, pointers ► ◄, shades and blocks ░ ▒ █ ▀, arrows
// ↑ ↓, ■, ° and •: each in the set's own byte, else the line-drawing set's,
// else a glyph near it, else ASCII; in UTF-8 as they are, but on the Linux
// console where its fonts lack them.
TEST(TerminalDescriptionTest, GlyphsInTheCharacterSetAndTheLineDrawingSet) {
  constexpr std::string_view kSample =
      "\xC9\xCD\xBB\xB3\xC4\xDA\x82\x10\x11\xB0\xB1\xDB\xDF\x18\x19\xFE\xF8\x07";
  TerminfoEntry xterm = Xterm256();
  xterm.acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  xterm.smacs = "\033(0";
  xterm.rmacs = "\033(B";
  TerminfoEntry vt100 = Vt100();
  vt100.acsc = "``aaffgghhjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~++,,--..00";
  vt100.smacs = "\016";
  vt100.rmacs = "\017";
  vt100.enacs = "\033(B\033)0";
  TerminfoEntry linux_console = Linux();
  linux_console.acsc = vt100.acsc;
  linux_console.smacs = "\016";
  linux_console.rmacs = "\017";
  // KOI8-R has the frames' single lines itself: ─ is 0x80, │ 0x81, ┌ 0x82.
  Charset koi8 = Ascii();
  koi8.high[0x00] = 0x2500;
  koi8.high[0x01] = 0x2502;
  koi8.high[0x02] = 0x250C;
  const struct {
    const char* name;
    TerminfoEntry entry;
    TerminalEnvironment environment;
    std::string sent;
  } cases[] = {
      {"xterm in UTF-8", xterm, Env("xterm-256color"),
       "(utf-8) (utf-8) (utf-8) (utf-8) (utf-8) (utf-8) (utf-8) (utf-8) (utf-8) (utf-8) (utf-8) "
       "(utf-8) (utf-8) (utf-8) (utf-8) (utf-8) (utf-8) (utf-8)"},
      // xterm's set has no block and no arrows.
      {"xterm in Latin-1", xterm, InCharset("xterm-256color", Latin1()),
       "<l> <q> <k> <x> <q> <l> \xE9 \xBB \xAB <a> <a> #   ^ v # \xB0 \xB7"},
      {"vt100 in ASCII", vt100, InCharset("vt100", Ascii()),
       "<l> <q> <k> <x> <q> <l> e <+> <,> <a> <a> <0> <0> <-> <.> <0> <f> <~>"},
      {"xterm in Latin-1 without a line-drawing set", Xterm256(),
       InCharset("xterm-256color", Latin1()), "+ = + | - + \xE9 \xBB \xAB : # #   ^ v # \xB0 \xB7"},
      {"no line-drawing set in ASCII", Xterm256(), InCharset("xterm-256color", Ascii()),
       "+ = + | - + e > < : # #   ^ v # o o"},
      {"the set's own frames first", vt100, InCharset("vt100", koi8),
       "<l> <q> <k> \x81 \x80 \x82 e <+> <,> <a> <a> <0> <0> <-> <.> <0> <f> <~>"},
      {"the Linux console in UTF-8", linux_console, Env("linux"),
       "\u2554 \u2550 \u2557 \u2502 \u2500 \u250C \u00E9 \u25B6 \u25C0 \u2591 \u2592 \u2588 "
       "\u2588 \u2191 \u2193 \u25A0 \u00B0 \u2022"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Sent(Describe(c.entry, c.environment), kSample), c.sent);
  }
  // The Linux console's other stand-ins: ▄ ▌ ▐ ▓ ◙ ◘.
  EXPECT_EQ(Sent(Describe(linux_console, Env("linux")), "\xDC\xDD\xDE\xB2\x0A\x08"),
            "\u2588 \u2588 \u2588 \u2592 \u25CF \u25A0");
  // Only where some glyph is in the line-drawing set does it shift.
  EXPECT_TRUE(Describe(vt100, InCharset("vt100", Ascii())).caps.glyphs->uses_alternate);
  EXPECT_FALSE(Describe(Xterm256(), InCharset("xterm", Ascii())).caps.glyphs->uses_alternate);
  EXPECT_FALSE(Describe(linux_console, Env("linux")).caps.glyphs->uses_alternate);
}

// Every byte in ASCII and without a line-drawing set: a printable ASCII
// character, the letters their own without accents.
TEST(TerminalDescriptionTest, InPlainAsciiEveryGlyphIsPrintable) {
  const TerminalDescription d = Describe(Xterm256(), InCharset("xterm", Ascii()));
  std::string letters;
  for (int b = 0; b < 256; ++b) {
    const Glyph& glyph = d.caps.glyphs->glyphs[b];
    ASSERT_EQ(glyph.size, 1) << b;
    EXPECT_TRUE(glyph.bytes[0] >= 0x20 && glyph.bytes[0] < 0x7F) << b;
    if (b >= 0x80 && b <= 0x9A) letters += glyph.bytes[0];
  }
  EXPECT_EQ(letters, "CueaaaaceeeiiiAAEaAooouuyOU");  // Ç ü é ... Ö Ü
}

TEST(TerminalDescriptionTest, OnlyTheCLocaleAsksWhetherTheTerminalTakesUtf8) {
  EXPECT_TRUE(Describe(Xterm256(), InCharset("xterm", Charset{}, true)).asks_utf8);
  EXPECT_FALSE(Describe(Xterm256(), Env("xterm")).asks_utf8) << "a UTF-8 locale";
  EXPECT_FALSE(Describe(Xterm256(), InCharset("xterm", Latin1())).asks_utf8);
  EXPECT_FALSE(Describe(Xterm256(), InCharset("xterm", Ascii(), true)).asks_utf8) << "answered: no";
}

}  // namespace
}  // namespace terminal
