// terminal/render/: the renderer and its strategies (render_*.h).
//
// The bytes that bring a terminal from what it shows to a new screen. Pure:
// the terminal backend hands in the screen, what the terminal can do and
// what it is known to show and be set to, and writes the result.
//
// A frame sends only the cells that changed. The cursor moves only where
// it is not already, by the shortest of an absolute move, a relative move,
// a carriage return or writing through a few unchanged cells; colours are
// sent only when they differ from those in effect, and then only the part
// that changed. The colours in effect carry over from frame to frame.
// Spaces are written as spaces in their colours; they are erased (ECH) only
// where the terminal erases in the current background (bce), so every cell
// holds its own colours on every terminal.
//
// Runs and scrolls, where the description has them: a run of one glyph in
// one colour is the glyph and a repeat (REP); where nothing repeats, a run
// of spaces may be erased (ECH). When a block of rows moved up or down (a
// text field scrolled), found by comparing the rows of the old and the new
// screen, the rows are scrolled in a scroll region (DECSTBM with SU/SD, or
// IND/RI) and only the cells that the scroll got wrong are painted, row by
// row or colour by colour; a frame takes the scroll only when it comes to
// fewer bytes than painting the cells. Without these capabilities the
// output is cell by cell as above. A scroll region spans the terminal's
// whole rows: the backend allows none on a terminal wider than 80 columns.
//
// Colours: DOS and ANSI number red and blue the other way round, so each
// 3-bit colour has bits 0 and 2 swapped. A bright foreground (8..15) is the
// bright colour (90..97) where the terminal has 16 colours and bold over the
// normal colour where it has 8; the background is 40..47 from the
// attribute's bits 4..6; bit 7 (blink on a DOS screen) is ignored.
//
// Without colours an attribute is read as a monochrome display reads it: a
// light grey background is reverse video, a bright foreground is bold, and
// every other colour is the terminal's normal video. The toolkit draws its
// own items in such attributes on a terminal without colours (0x07 normal,
// 0x0F bright, 0x70 reverse); the rest of the program's colours then show
// as normal video, except where they stand on light grey.
//
// Cursor movement: cup always; the column address (hpa) and the relative
// moves (cuf, cub, cuu, cud) only where the terminal's description has them.
// Where it has tab stops (ht, hts, tbc), the renderer clears them the first
// time it wants one and sets its own at the columns that the cursor is
// moved to for several runs of a frame (the striped side columns after a
// scroll), and HT goes there in one byte; the backend gives the terminal
// the usual stops back.
//
// Cursor: hidden, or shown at its cell. Where the terminal sets the
// cursor's shape (DECSCUSR) the normal cursor is a steady underline and the
// lower-half cursor a steady block; elsewhere the lower half is the
// terminal's "very visible" cursor.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/render/glyph_set.h"
#include "ui/screen.h"

namespace terminal {

// What the terminal can do, from its description.
struct TerminalCaps {
  int colors = 16;                 // 16, 8, or 0 for none
  bool sets_cursor_shape = false;  // takes DECSCUSR
  // The cursor hidden, normal and very visible (terminfo's civis, cnorm,
  // cvvis). Each may be empty: nothing is sent.
  std::string civis;
  std::string cnorm;
  std::string cvvis;
  // The cursor movements besides cup the description has, each written in
  // its ANSI form: ESC [ n G, C, D, A, B.
  struct Moves {
    bool hpa = true;
    bool cuf = true;
    bool cub = true;
    bool cuu = true;
    bool cud = true;
  };
  Moves moves;
  // LF moves the cursor down a row in its column (the description's cud1,
  // with no output processing that would add a CR), and BS left a column
  // (cub1).
  bool lf_down = false;
  bool bs_left = false;

  // Runs and scrolls. Each is set only where the description has the
  // sequence in its ANSI form, which is what the renderer sends.
  bool rep = false;            // CSI n b: repeat the last graphic character
  bool rep_multibyte = false;  // ... also one sent as several UTF-8 bytes
  bool ech = false;            // CSI n X: erase n cells from the cursor
  bool el = false;             // CSI K: erase to the end of the row
  bool bce = false;            // erasing and scrolling fill in the current background
  bool csr = false;            // CSI t ; b r: the scroll region
  bool ind = false;            // LF at the region's bottom scrolls it up
  bool ri = false;             // ESC M at the region's top scrolls it down
  bool indn = false;           // CSI n S: the region up by n
  bool rin = false;            // CSI n T: the region down by n
  // The scroll region can also be narrowed to columns: xterm's DECLRMM
  // (ESC [ ? 69 h) and DECSLRM (ESC [ l ; r s), which the terminal said it
  // knows.
  bool lr_margins = false;
  // A glyph written after the 80th column of a row lands at the start of
  // the next (terminfo's am, on a terminal exactly 80 columns wide).
  bool auto_margin = false;
  // The screen's row shown on the terminal's first row: 1, or 2 on a
  // terminal of 24 rows, which shows rows 2 to 25 (the screen's row 1 holds
  // only the desktop's background and is never written). Every row the
  // renderer counts is the screen's; only the sequences that address a
  // row (cup, the scroll region, the home of a clear) are told the
  // terminal's.
  int first_row = 1;
  // The terminal shows exactly the screen's rows from first_row on and its
  // 80 columns: those cells are all of it.
  bool exact_size = false;
  // Tab stops can be cleared (CSI 3 g) and set at the cursor (ESC H), and
  // HT moves to the next one.
  bool tabs = false;
  // What each byte is sent as (glyph_set.h); null: its glyph in UTF-8.
  std::shared_ptr<const GlyphSet> glyphs;
};

// What the terminal is known to show and be set to. Anything unknown is
// sent in full by the next frame.
struct TerminalState {
  // The 80 x 25 cells at the top left (from the caps' first_row on);
  // nothing: unknown, and the next frame clears the whole terminal and
  // paints every cell shown.
  std::optional<ui::CellGrid> cells;
  // The attribute whose colours are in effect.
  std::optional<std::uint8_t> attr;
  // The cursor's cell, 1-based; 0 when unknown (also after a scroll region
  // was set, which moves it home on some terminals and not on others).
  int col = 0;
  int row = 0;
  // The row whose 80th column was the last thing written, with the cursor
  // not moved since: the next glyph, where auto_margin, goes to column 1 of
  // the row below. 0: none.
  int wrap_row = 0;
  std::optional<ui::CursorShape> cursor;
  // A DECSCUSR went out; the terminal's own shape is due back at the end.
  bool shape_sent = false;
  // The columns with a tab stop, bit (col - 1) for each; known only once
  // the renderer has cleared them all.
  std::optional<std::bitset<ui::kScreenCols>> tab_stops;
  // The terminal's tab stops were changed; the usual ones are due back at
  // the end.
  bool tabs_changed = false;
  // The line-drawing set is in effect (smacs) or not (rmacs); nothing:
  // unknown.
  std::optional<bool> alternate;

  // After the terminal was resized or written by someone else.
  void Forget() {
    const bool sent = shape_sent;
    const bool tabs = tabs_changed;
    *this = TerminalState{};
    shape_sent = sent;
    tabs_changed = tabs;
  }
};

// The SGR that sets the colours of attribute `attr` whatever was in effect
// (through a reset), as the renderer writes it for a terminal of `colors`
// (16, 8, or 0 for none).
std::string SgrFor(std::uint8_t attr, int colors);

// The bytes for one frame of `screen`; `state` becomes the terminal's state
// after them. Only the rows in `changed` may differ from the cells the
// terminal is known to show; the others are not compared. The rows above
// the caps' first_row are left alone; a cursor there is shown on first_row.
std::string RenderFrame(const ui::Screen& screen, const TerminalCaps& caps, TerminalState& state,
                        ui::RowSet changed = ui::kAllRows);

// The fewest rows a terminal may have: 24 show the screen's rows 2 to 25,
// its row 1 holding nothing but the desktop's background.
inline constexpr int kLeastRows = ui::kScreenRows - 1;

// The line of the size notice that tells how to leave it, and the same for
// a session with no text to keep (--view).
inline constexpr const char* kSizeNoticeQuitText =
    "Press Ctrl+Q to quit; unsaved text goes to a rescue file.";
inline constexpr const char* kSizeNoticeQuitNothingToKeepText = "Press Ctrl+Q to quit.";

// The bytes that replace everything on a terminal of `rows` x `cols` (too
// small for the screen) with a notice asking for 80 x 24, and below it how
// to leave (`quit_text`), in light grey on black, the cursor hidden. Leaves
// `state` with the cells unknown.
std::string RenderSizeNotice(int rows, int cols, const TerminalCaps& caps, TerminalState& state,
                             std::string_view quit_text = kSizeNoticeQuitText);

}  // namespace terminal
