// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// Key codes as every modal loop of the program sees them: a plain key is its
// character code, an extended key is 256 + its PC keyboard scan code, and a
// left mouse click is 513.
#pragma once

namespace ui::key {

constexpr int kCtrlC = 3;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kSpace = 32;
// Ctrl+_ (also Ctrl+/ and Ctrl+7 on most terminals): the control code 0x1F.
constexpr int kCtrlUnderscore = 31;

constexpr int kExtended = 256;
constexpr int kAltBackspace = kExtended + 14;
constexpr int kShiftTab = kExtended + 15;
constexpr int kF1 = kExtended + 59;
constexpr int kF2 = kExtended + 60;
constexpr int kF3 = kExtended + 61;
constexpr int kF4 = kExtended + 62;
constexpr int kF5 = kExtended + 63;
constexpr int kF6 = kExtended + 64;
constexpr int kF7 = kExtended + 65;
constexpr int kF8 = kExtended + 66;
constexpr int kF9 = kExtended + 67;
constexpr int kF10 = kExtended + 68;
constexpr int kHome = kExtended + 71;
constexpr int kUp = kExtended + 72;
constexpr int kPgUp = kExtended + 73;
constexpr int kLeft = kExtended + 75;
constexpr int kRight = kExtended + 77;
constexpr int kEnd = kExtended + 79;
constexpr int kDown = kExtended + 80;
constexpr int kPgDn = kExtended + 81;
constexpr int kIns = kExtended + 82;
constexpr int kDel = kExtended + 83;
constexpr int kCtrlPgDn = kExtended + 118;
constexpr int kCtrlPgUp = kExtended + 132;

// A character the keyboard sent that code page 437 has no glyph for (or
// only the glyph of a control code): it cannot be typed, and a text field
// says so with a beep. No PC key has this code.
constexpr int kUntypable = kExtended + 255;

constexpr int kMouseLeft = 513;

// 256 + the scan code of Alt+letter; 0 when `letter` is not an ASCII letter.
int AltLetter(char letter);

// The letter of an Alt+letter code, upper case; 0 when `code` is none.
char LetterOfAlt(int code);

// 256 + the scan code the PC keyboard gives for Alt and the key that types
// `c`: the letters (either case), the digits, "-" and "="; 0 for any other
// character, which has no Alt code there.
int AltKey(char c);

}  // namespace ui::key
