#include "terminal/mode_bytes.h"

#include "terminal/render/render_sequences.h"

namespace terminal {
namespace {

constexpr const char* kMouseOn = "\033[?1000;1002;1006h";
constexpr const char* kMouseOff = "\033[?1006;1002;1000l";
// Whether the terminal knows DECLRMM.
constexpr const char* kAskLrMargins = "\033[?69$p";
// Whether the terminal takes UTF-8: é (two bytes of UTF-8) written at the
// start of row 2, and the cursor's position asked for. A terminal that
// takes UTF-8 shows one character, one that does not shows two. Row 2, so
// that a late answer (ESC [ 2 ; 2 R) is not Shift+F3 (ESC [ 1 ; 2 R).
constexpr const char* kAskUtf8 = "\033[2;1H\xC3\xA9\033[6n";
// DECSCUSR 0: the terminal's own default cursor shape.
constexpr const char* kCursorShapeDefault = "\033[0 q";

}  // namespace

std::string EnterBytes(const TerminalDescription& description, bool paste_marked,
                       const std::string& enable_alternate, bool ask_lr_margins, bool ask_utf8) {
  std::string out = description.mouse ? kMouseOn : "";
  if (paste_marked) out += kPasteMarkedOn;
  out += description.enter_screen;
  if (ask_lr_margins) out += kAskLrMargins;
  out += enable_alternate;
  if (ask_utf8) out += kAskUtf8;
  return out;
}

std::string LeaveBytes(const TerminalDescription& description, const TerminalCaps& caps,
                       const TerminalState& term, bool has_lr_margins, bool paste_marked, int rows,
                       int cols) {
  std::string out = caps.cnorm;
  if (term.shape_sent) out += kCursorShapeDefault;
  // Colours reset and the cursor at the bottom left, where the shell goes on
  // when there is no alternate screen to leave; the keypad back in its
  // normal mode.
  out += "\033[0m";
  // A frame cut short (by a signal while the terminal would take nothing)
  // may have left a scroll region or left and right margins set.
  if (caps.csr) out += "\033[r";
  if (has_lr_margins) out += "\033[?69l";
  // The renderer's tab stops replaced by the usual ones across the terminal.
  if (term.tabs_changed) {
    out += "\033[3g";
    for (int col = 1 + description.tab_width; col <= cols; col += description.tab_width) {
      out += "\033[1;";
      out += std::to_string(col);
      out += "H\033H";
    }
  }
  if (render::Shifts(caps)) out += caps.glyphs->alternate.leave;
  out += "\033[";
  out += std::to_string(rows);
  out += 'H';
  out += description.leave_screen;
  out += description.keypad_off;
  if (description.mouse) out += kMouseOff;
  if (paste_marked) out += kPasteMarkedOff;
  return out;
}

}  // namespace terminal
