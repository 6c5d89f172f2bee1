// terminal/input/: the decoder, the key sequences and the input loop.
//
// Turns the bytes a terminal sends into the toolkit's events. Bytes go in
// through Add() and events come out of Next(); the terminal backend does the
// reading and the waiting. Time is read from the clock it is given: an ESC
// or a sequence left waiting for the escape delay since its last byte is
// decided by the next Next() (or at once by Timeout()), so that a caller that
// only looks now and then, without waiting, still sees a lone Esc.
//
// What it understands is what xterm-compatible terminals, tmux, screen,
// rxvt and the Linux console send for the PC keys the program uses:
//  - Backspace as ^H or ^? (both 8); Tab 9; Enter as CR (13), which is what
//    a terminal sends for it in raw mode; Esc 27 when ESC is followed by
//    nothing until Timeout(); other control bytes are their own code (Ctrl+C
//    is 3, Ctrl+J, LF, is 10 and not Enter); NUL is dropped.
//  - CSI and SS3 sequences for the cursor and editing keys and F1..F10, in
//    normal and application mode, the Linux console's ESC [ [ A..E, and the
//    xterm modifier forms (ESC [ 5 ; 5 ~ and the like). A modifier gives the
//    code the PC keyboard gives for that combination: Ctrl+PgUp 388,
//    Ctrl+Left 371, Shift+F1 340, Alt+Up 408 and so on; Shift alone on a
//    cursor or editing key is the plain key, as on the PC. Combinations of
//    two or more modifiers are dropped.
//  - Alt+key as ESC + the key's byte in one read, and as an 8-bit meta byte
//    (0x80 | the byte): the PC's code for Alt+letter, Alt+digit, Alt+- and
//    Alt+=, nothing for the other printable bytes (Alt+Space), which the PC
//    gives no code; Alt+Backspace (ESC DEL or ESC ^H) is the PC's 270. An
//    ESC that ends a read is decided by what the next read
//    starts with (StartRead): a person's Esc arrives alone. ESC before a
//    control byte is dropped with it.
//  - UTF-8 text, each character as its code page 437 byte; a character that
//    code page 437 lacks, or one whose byte is a control code (its glyph
//    0x01..0x1F), is key::kUntypable, so that typed text can never pose as a
//    key and a field can tell the operator it was refused.
//  - In a character set of one byte a character (SetEightBit): each byte
//    from 0x80 up as its character's code page 437 byte, key::kUntypable as
//    above where there is none; UTF-8 and 8-bit meta are then not read.
//  - The terminal's answers to a query of a DEC private mode (DECRQM),
//    ESC [ ? Pm ; Ps $ y: kept apart from the events, for NextReport().
//  - Where one is expected (ExpectCursorReport), the terminal's report of
//    the cursor's position, ESC [ row ; col R, on a row other than the
//    first (ESC [ 1 ; 2 R is Shift+F3): kept apart, for
//    NextCursorReport().
//  - A bracketed paste, ESC [ 200 ~ text ESC [ 201 ~ (the terminal's mode
//    2004, ui::EventKind::kPaste): the text in code page 437, its line ends
//    (CR LF, CR or LF) each '\n', each character that code page 437 lacks
//    (or whose byte there is a control code's) ui::Event::kPasteSubstitute,
//    the other control codes as they came but NUL and DEL, which are left
//    out. Everything up to the end marker is text, escape sequences too.
//    Only the first kMostPasteBytes bytes are kept; the characters after
//    them are counted as left out. A paste whose end marker does not come
//    ends when no byte has come for kPasteSilenceMs.
//  - xterm mouse reports, SGR (ESC [ < b ; x ; y M/m) and the older X10
//    form (ESC [ M b x y): left press, release, motion with the left button
//    held, and the wheel. Other buttons are dropped.
//
// UTF-8 takes precedence over 8-bit meta: a byte that can start a UTF-8
// sequence is read as its start, and counts as meta (Alt + the letter of its
// low seven bits) only when the next byte cannot continue the sequence or
// Timeout() comes first. A meta byte of no Alt key is dropped.
//
// An unknown or malformed sequence is dropped whole; a byte that cannot
// belong to the sequence it interrupts (ESC, a control byte) is read afresh.
// Memory stays bounded whatever arrives.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "ui/event.h"

namespace terminal {

class InputDecoder {
 public:
  // Milliseconds on any steady scale; used to tell double clicks.
  using MsClock = std::function<std::int64_t()>;

  // A second left press on the same cell within this time of the previous
  // press is a double click.
  static constexpr std::int64_t kDoubleClickMs = 400;

  // How long an ESC or an unfinished sequence waits for its next byte
  // before it counts as the Esc key, or is dropped, unless told otherwise.
  static constexpr int kDefaultEscapeDelayMs = 50;

  // A paste keeps this many bytes of its text; a bulletin holds far fewer.
  static constexpr std::size_t kMostPasteBytes = 64 * 1024;
  // A paste whose end marker has not come is over when nothing has come for
  // this long: a terminal sends a paste as fast as the line takes it.
  static constexpr int kPasteSilenceMs = 1000;

  // `clock` defaults to the process's steady clock.
  explicit InputDecoder(MsClock clock = {}, int escape_delay_ms = kDefaultEscapeDelayMs);

  void Add(std::uint8_t byte);
  // A new read from the terminal is about to be fed, `first` being its first
  // byte. A terminal sends each key's sequence in one write, so an ESC left
  // alone at the end of the previous read followed by anything that cannot
  // continue a sequence ('[' or 'O') is the Esc key, pressed just before the
  // next key, not an Alt prefix.
  void StartRead(std::uint8_t first);
  // No byte has come for the escape delay: an ESC or a sequence still
  // waiting is decided now.
  void Timeout();
  // Milliseconds until what waits is decided (0 when it is due); -1 while
  // nothing waits.
  int MsUntilTimeout() const;
  // True while bytes are held waiting for more; the caller then owes a
  // Timeout() when nothing more arrives.
  bool Pending() const { return !buffer_.empty() || discarding_ || in_paste_; }

  // The next event; first decides what has waited the escape delay.
  std::optional<ui::Event> Next();

  // What the terminal said of a DEC private mode: 0 not known, 1 set, 2
  // reset, 3 always set, 4 always reset.
  struct ModeReport {
    int mode = 0;
    int value = 0;
  };
  std::optional<ModeReport> NextReport();

  // The bytes 0x80..0xFF are characters of a set of one byte a character:
  // `high` gives each one's code point (0: none).
  void SetEightBit(const std::array<char32_t, 128>& high);

  // A report of the cursor's position is due (an answer to ESC [ 6 n).
  void ExpectCursorReport() { ++cursor_reports_due_; }
  struct CursorReport {
    int row = 0;
    int col = 0;
  };
  std::optional<CursorReport> NextCursorReport();

 private:
  enum class Parse { kNeedMore, kDone };

  // Decodes from the front of buffer_ while it holds a whole unit.
  void Drain();
  Parse ParseFront();
  Parse ParseEscape();
  Parse ParseCsi();
  // A whole CSI, consumed: what it reports or the key it is.
  void DispatchCsi(const std::string& params, char final_byte);
  Parse ParseLinuxFunctionKey();
  Parse ParseX10Mouse();  // input_decoder_mouse.cpp
  Parse ParseSs3();
  Parse ParseUtf8();
  void ParseSgrMouse(const std::string& params, char final_byte);
  void EmitMouse(int button_code, int col, int row, bool release);  // input_decoder_mouse.cpp
  void EmitKey(int code);
  // A typed character, as its code page 437 byte.
  void EmitCharacter(char32_t cp);
  // A byte inside a paste (input_decoder_paste.cpp, as the two below).
  void AddToPaste(std::uint8_t byte);
  // The paste as it stands is one event.
  void EndPaste();
  // The code page 437 text of a paste's bytes.
  std::string PasteText(std::string_view bytes) const;
  void Consume(std::size_t count);

  MsClock clock_;
  int escape_delay_ms_;
  std::int64_t last_byte_ms_ = 0;  // when the last byte came
  std::string buffer_;             // bytes of the unit being decoded
  bool discarding_ = false;        // inside an overlong CSI: drop to its final byte
  std::deque<ui::Event> events_;
  bool in_paste_ = false;   // between a paste's start and end markers
  std::string paste_;       // the paste's bytes so far, at most kMostPasteBytes + a marker
  int paste_left_out_ = 0;  // characters past kMostPasteBytes
  std::deque<ModeReport> reports_;
  std::optional<std::array<char32_t, 128>> eight_bit_;
  int cursor_reports_due_ = 0;
  std::optional<CursorReport> cursor_report_;
  bool have_press_ = false;
  int press_col_ = 0;
  int press_row_ = 0;
  std::int64_t press_ms_ = 0;
};

// The escape delay that the ESCDELAY environment variable asks for, in
// milliseconds, as ncurses programs take it: a number of 0 to 60000 (a
// minute); InputDecoder::kDefaultEscapeDelayMs when it is unset, empty or
// anything else.
int EscapeDelayFromEnvironment(const char* value);

}  // namespace terminal
