#include "ui/keys.h"

#include "ui/ascii.h"

namespace ui::key {
namespace {

// Scan codes of A..Z on the PC keyboard.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

int AltLetter(char letter) {
  letter = AsciiUpper(letter);
  if (letter < 'A' || letter > 'Z') return 0;
  return kExtended + kLetterScan[letter - 'A'];
}

int AltKey(char c) {
  // Alt+1..Alt+9, Alt+0, Alt+- and Alt+= are 120 to 131, in the order of
  // the keyboard's top row.
  constexpr int kAltOne = 120;
  if (c >= '1' && c <= '9') return kExtended + kAltOne + (c - '1');
  if (c == '0') return kExtended + kAltOne + 9;
  if (c == '-') return kExtended + kAltOne + 10;
  if (c == '=') return kExtended + kAltOne + 11;
  return AltLetter(c);
}

char LetterOfAlt(int code) {
  for (int i = 0; i < 26; ++i) {
    if (kExtended + kLetterScan[i] == code) return static_cast<char>('A' + i);
  }
  return 0;
}

}  // namespace ui::key
