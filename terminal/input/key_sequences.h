// terminal/input/: the key codes of the sequences that terminals send for the
// PC's keys, as the PC keyboard gives them (ui/keys.h): a function key, a
// cursor or editing key, alone or with one modifier. Each lookup gives 0
// where the PC has no code for the combination or the sequence is no key's.
#pragma once

namespace terminal {

enum class KeyModifier { kNone, kShift, kCtrl, kAlt, kOther };

// xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8);
// kOther for two or more.
KeyModifier ModifierOf(int param);

// ESC [ n ~ (and rxvt's ESC [ n ^ / $ / @, whose modifier the caller gives).
int NumberedKeyCode(int number, KeyModifier modifier);
// ESC [ (1 ; m) X. rxvt's lower-case arrows are shifted and take no
// parameters (`has_params`).
int CsiLetterKeyCode(char final_byte, bool has_params, KeyModifier modifier);
// ESC O (m) X: the cursor and function keys, and the numeric keypad's
// characters in application mode (unmodified only).
int Ss3KeyCode(char final_byte, KeyModifier modifier);
// The Linux console's F1..F5: ESC [ [ A..E.
int LinuxFunctionKeyCode(char letter);

}  // namespace terminal
