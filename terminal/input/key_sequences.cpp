#include "terminal/input/key_sequences.h"

#include "ui/keys.h"

namespace terminal {
namespace {

// The scan codes the PC keyboard gives for one key alone and with each
// single modifier; 0 where it gives none.
struct PcKey {
  int plain;
  int shift;
  int ctrl;
  int alt;
};

constexpr PcKey kKeyF1{59, 84, 94, 104};
constexpr PcKey kKeyF2{60, 85, 95, 105};
constexpr PcKey kKeyF3{61, 86, 96, 106};
constexpr PcKey kKeyF4{62, 87, 97, 107};
constexpr PcKey kKeyF5{63, 88, 98, 108};
constexpr PcKey kKeyF6{64, 89, 99, 109};
constexpr PcKey kKeyF7{65, 90, 100, 110};
constexpr PcKey kKeyF8{66, 91, 101, 111};
constexpr PcKey kKeyF9{67, 92, 102, 112};
constexpr PcKey kKeyF10{68, 93, 103, 113};
constexpr PcKey kKeyF11{133, 135, 137, 139};
constexpr PcKey kKeyF12{134, 136, 138, 140};
// The cursor and editing keys give their own code with Shift.
constexpr PcKey kKeyHome{71, 71, 119, 151};
constexpr PcKey kKeyUp{72, 72, 141, 152};
constexpr PcKey kKeyPgUp{73, 73, 132, 153};
constexpr PcKey kKeyLeft{75, 75, 115, 155};
constexpr PcKey kKeyRight{77, 77, 116, 157};
constexpr PcKey kKeyEnd{79, 79, 117, 159};
constexpr PcKey kKeyDown{80, 80, 145, 160};
constexpr PcKey kKeyPgDn{81, 81, 118, 161};
constexpr PcKey kKeyIns{82, 82, 146, 162};
constexpr PcKey kKeyDel{83, 83, 147, 163};
constexpr PcKey kKeyShiftTab{15, 15, 0, 0};

// ESC [ n ~ (and rxvt's ESC [ n ^ / ESC [ n $ / ESC [ n @).
struct NumberedKey {
  int number;
  PcKey key;
};
constexpr NumberedKey kTildeKeys[] = {
    {1, kKeyHome}, {2, kKeyIns},  {3, kKeyDel},  {4, kKeyEnd},  {5, kKeyPgUp},
    {6, kKeyPgDn}, {7, kKeyHome}, {8, kKeyEnd},  {11, kKeyF1},  {12, kKeyF2},
    {13, kKeyF3},  {14, kKeyF4},  {15, kKeyF5},  {17, kKeyF6},  {18, kKeyF7},
    {19, kKeyF8},  {20, kKeyF9},  {21, kKeyF10}, {23, kKeyF11}, {24, kKeyF12},
};

// ESC [ (1 ; m) X and ESC O (m) X. rxvt's lower-case arrows are shifted.
struct LetterKey {
  char final_byte;
  PcKey key;
  KeyModifier implied;
};
constexpr LetterKey kCsiLetterKeys[] = {
    {'A', kKeyUp, KeyModifier::kNone},       {'B', kKeyDown, KeyModifier::kNone},
    {'C', kKeyRight, KeyModifier::kNone},    {'D', kKeyLeft, KeyModifier::kNone},
    {'H', kKeyHome, KeyModifier::kNone},     {'F', kKeyEnd, KeyModifier::kNone},
    {'P', kKeyF1, KeyModifier::kNone},       {'Q', kKeyF2, KeyModifier::kNone},
    {'R', kKeyF3, KeyModifier::kNone},       {'S', kKeyF4, KeyModifier::kNone},
    {'Z', kKeyShiftTab, KeyModifier::kNone}, {'a', kKeyUp, KeyModifier::kShift},
    {'b', kKeyDown, KeyModifier::kShift},    {'c', kKeyRight, KeyModifier::kShift},
    {'d', kKeyLeft, KeyModifier::kShift},
};
constexpr LetterKey kSs3LetterKeys[] = {
    {'A', kKeyUp, KeyModifier::kNone},    {'B', kKeyDown, KeyModifier::kNone},
    {'C', kKeyRight, KeyModifier::kNone}, {'D', kKeyLeft, KeyModifier::kNone},
    {'H', kKeyHome, KeyModifier::kNone},  {'F', kKeyEnd, KeyModifier::kNone},
    {'P', kKeyF1, KeyModifier::kNone},    {'Q', kKeyF2, KeyModifier::kNone},
    {'R', kKeyF3, KeyModifier::kNone},    {'S', kKeyF4, KeyModifier::kNone},
    {'a', kKeyUp, KeyModifier::kCtrl},    {'b', kKeyDown, KeyModifier::kCtrl},
    {'c', kKeyRight, KeyModifier::kCtrl}, {'d', kKeyLeft, KeyModifier::kCtrl},
};

// The numeric keypad in application mode: ESC O X gives a plain character.
struct KeypadChar {
  char final_byte;
  int code;
};
constexpr KeypadChar kSs3KeypadChars[] = {
    {'M', ui::key::kEnter},
    {'X', '='},
    {'j', '*'},
    {'k', '+'},
    {'l', ','},
    {'m', '-'},
    {'n', '.'},
    {'o', '/'},
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
};

// The Linux console's F1..F5: ESC [ [ A..E.
constexpr PcKey kLinuxFunctionKeys[] = {kKeyF1, kKeyF2, kKeyF3, kKeyF4, kKeyF5};

// 0 when the PC keyboard has no code for the combination.
int CodeOf(const PcKey& key, KeyModifier modifier) {
  int scan = 0;
  switch (modifier) {
    case KeyModifier::kNone:
      scan = key.plain;
      break;
    case KeyModifier::kShift:
      scan = key.shift;
      break;
    case KeyModifier::kCtrl:
      scan = key.ctrl;
      break;
    case KeyModifier::kAlt:
      scan = key.alt;
      break;
    case KeyModifier::kOther:
      break;
  }
  return scan == 0 ? 0 : ui::key::kExtended + scan;
}

}  // namespace

KeyModifier ModifierOf(int param) {
  switch (param) {
    case 0:
    case 1:
      return KeyModifier::kNone;
    case 2:
      return KeyModifier::kShift;
    case 3:
      return KeyModifier::kAlt;
    case 5:
      return KeyModifier::kCtrl;
    default:
      return KeyModifier::kOther;
  }
}

int NumberedKeyCode(int number, KeyModifier modifier) {
  for (const NumberedKey& entry : kTildeKeys) {
    if (entry.number == number) return CodeOf(entry.key, modifier);
  }
  return 0;
}

int CsiLetterKeyCode(char final_byte, bool has_params, KeyModifier modifier) {
  for (const LetterKey& entry : kCsiLetterKeys) {
    if (entry.final_byte != final_byte) continue;
    if (entry.implied != KeyModifier::kNone) {
      if (has_params) return 0;
      modifier = entry.implied;
    }
    return CodeOf(entry.key, modifier);
  }
  return 0;
}

int Ss3KeyCode(char final_byte, KeyModifier modifier) {
  for (const LetterKey& entry : kSs3LetterKeys) {
    if (entry.final_byte != final_byte) continue;
    if (entry.implied != KeyModifier::kNone) modifier = entry.implied;
    return CodeOf(entry.key, modifier);
  }
  for (const KeypadChar& entry : kSs3KeypadChars) {
    if (entry.final_byte == final_byte && modifier == KeyModifier::kNone) return entry.code;
  }
  return 0;
}

int LinuxFunctionKeyCode(char letter) {
  if (letter < 'A' || letter > 'E') return 0;
  return CodeOf(kLinuxFunctionKeys[letter - 'A'], KeyModifier::kNone);
}

}  // namespace terminal
