#include "terminal/input/input_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/keys.h"

namespace terminal {
namespace {

std::vector<ui::Event> Drain(InputDecoder& decoder) {
  std::vector<ui::Event> events;
  while (auto event = decoder.Next()) events.push_back(*event);
  return events;
}

void Feed(InputDecoder& decoder, const std::string& bytes) {
  for (char c : bytes) decoder.Add(static_cast<std::uint8_t>(c));
}

// Feeds `bytes` as one burst, then lets the escape delay pass.
std::vector<int> Keys(const std::string& bytes) {
  InputDecoder decoder([] { return std::int64_t{0}; });
  Feed(decoder, bytes);
  decoder.Timeout();
  std::vector<int> keys;
  for (const ui::Event& event : Drain(decoder)) keys.push_back(event.IsMouse() ? -1 : event.key);
  return keys;
}

struct KeyCase {
  const char* what;
  std::string bytes;
  std::vector<int> keys;
};

// \033 rather than \x1b: a hex escape would swallow a following letter.
const KeyCase kKeyCases[] = {
    {"printable ASCII", "aZ~ 0", {'a', 'Z', '~', ' ', '0'}},
    {"Backspace as ^H", "\b", {ui::key::kBackspace}},
    {"Backspace as ^?", "\x7f", {ui::key::kBackspace}},
    {"Tab", "\t", {ui::key::kTab}},
    {"Enter as CR", "\r", {ui::key::kEnter}},
    {"Ctrl+J (LF) is not Enter", "\n", {10}},
    {"CR LF, as in line-feed mode", "\r\n", {ui::key::kEnter, 10}},
    {"Ctrl+C is a key", "\x03", {ui::key::kCtrlC}},
    {"NUL is dropped", std::string("\0a", 2), {'a'}},
    {"Esc alone", "\033", {ui::key::kEsc}},
    {"Esc twice", "\033\033", {ui::key::kEsc, ui::key::kEsc}},
    {"Esc then an arrow", "\033\033[A", {ui::key::kEsc, ui::key::kUp}},
    {"Shift+Tab", "\033[Z", {ui::key::kShiftTab}},
    {"arrows, normal mode",
     "\033[A\033[B\033[C\033[D",
     {ui::key::kUp, ui::key::kDown, ui::key::kRight, ui::key::kLeft}},
    {"arrows, application mode",
     "\033OA\033OB\033OC\033OD",
     {ui::key::kUp, ui::key::kDown, ui::key::kRight, ui::key::kLeft}},
    {"Home and End, CSI letters", "\033[H\033[F", {ui::key::kHome, ui::key::kEnd}},
    {"Home and End, SS3", "\033OH\033OF", {ui::key::kHome, ui::key::kEnd}},
    {"Home and End, VT", "\033[1~\033[4~", {ui::key::kHome, ui::key::kEnd}},
    {"Home and End, rxvt", "\033[7~\033[8~", {ui::key::kHome, ui::key::kEnd}},
    {"Ins, Del, PgUp, PgDn",
     "\033[2~\033[3~\033[5~\033[6~",
     {ui::key::kIns, ui::key::kDel, ui::key::kPgUp, ui::key::kPgDn}},
    {"F1..F4, SS3",
     "\033OP\033OQ\033OR\033OS",
     {ui::key::kF1, ui::key::kF2, ui::key::kF3, ui::key::kF4}},
    {"F1..F5, VT",
     "\033[11~\033[12~\033[13~\033[14~\033[15~",
     {ui::key::kF1, ui::key::kF2, ui::key::kF3, ui::key::kF4, ui::key::kF5}},
    {"F6..F10",
     "\033[17~\033[18~\033[19~\033[20~\033[21~",
     {ui::key::kF6, ui::key::kF7, ui::key::kF8, ui::key::kF9, ui::key::kF10}},
    {"F1..F5, Linux console",
     "\033[[A\033[[B\033[[C\033[[D\033[[E",
     {ui::key::kF1, ui::key::kF2, ui::key::kF3, ui::key::kF4, ui::key::kF5}},
    {"Ctrl+PgUp, Ctrl+PgDn, xterm", "\033[5;5~\033[6;5~", {ui::key::kCtrlPgUp, ui::key::kCtrlPgDn}},
    {"Ctrl+PgUp, Ctrl+PgDn, rxvt", "\033[5^\033[6^", {ui::key::kCtrlPgUp, ui::key::kCtrlPgDn}},
    {"Shift on a cursor key is the key",
     "\033[1;2A\033[5;2~\033[a",
     {ui::key::kUp, ui::key::kPgUp, ui::key::kUp}},
    {"Ctrl and Alt give the PC's codes",
     "\033[1;5D\033[1;5C\033[1;3A\033[1;5H",
     {256 + 115, 256 + 116, 256 + 152, 256 + 119}},
    {"modified F keys", "\033[1;2P\033[15;5~\033O5P", {256 + 84, 256 + 98, 256 + 94}},
    {"two modifiers are dropped", "\033[1;6A\033[5;7~x", {'x'}},
    {"keypad, application mode", "\033OM\033Op\033Oy\033Ok", {ui::key::kEnter, '0', '9', '+'}},
    {"Alt+letter as ESC prefix", "\033a\033S\033g", {ui::key::AltLetter('A'), 287, 290}},
    {"Alt+O in capitals is not SS3", "\033O", {ui::key::AltLetter('O')}},
    {"Alt+digit, Alt+- and Alt+= as ESC prefix",
     "\0331\0339\0330\033-\033=",
     {256 + 120, 256 + 128, 256 + 129, 256 + 130, 256 + 131}},
    {"Alt+Space and Alt+sign without a PC code are dropped", "\033 \033.\033!x", {'x'}},
    {"8-bit meta digit", "\xb1", {256 + 120}},
    {"Alt + a control key means nothing", "\033\x01x", {'x'}},
    {"Alt+Backspace, as ESC DEL and ESC ^H",
     "\033\x7f\033\b",
     {ui::key::kAltBackspace, ui::key::kAltBackspace}},
    {"Ctrl+_", "\x1f", {ui::key::kCtrlUnderscore}},
    {"8-bit meta", "\xe1", {ui::key::AltLetter('a')}},
    {"8-bit meta before ASCII", "\xe3x", {ui::key::AltLetter('c'), 'x'}},
    {"meta byte that is no UTF-8 lead",
     "\xc1\xf3",
     {ui::key::AltLetter('A'), ui::key::AltLetter('s')}},
    {"UTF-8 into code page 437", "\xc3\xa9\xe2\x96\x91\xc3\x9c", {0x82, 0xB0, 0x9A}},
    {"UTF-8 outside code page 437",
     "\xe2\x82\xac\xf0\x9f\x98\x80z",
     {ui::key::kUntypable, ui::key::kUntypable, 'z'}},
    {"UTF-8 glyph of a control code",
     "\xe2\x97\x98\xe2\x99\xaa",
     {ui::key::kUntypable, ui::key::kUntypable}},
    {"overlong UTF-8", "\xe0\x80\xa1q", {'q'}},
    {"stray continuation bytes", "\x80\xbfq", {'q'}},
    {"unknown CSI swallowed", "\033[99~\033[?1;2cq\033[I", {'q'}},
    {"CSI cut short by ESC", "\033[1;\033[B", {ui::key::kDown}},
    {"CSI cut short by a control byte", "\033[12\r", {ui::key::kEnter}},
    {"incomplete sequence at timeout", "\033[1;5", {}},
};

TEST(InputDecoderTest, RealTerminalSequencesGiveKeyCodes) {
  for (const KeyCase& c : kKeyCases) {
    EXPECT_EQ(Keys(c.bytes), c.keys) << c.what;
  }
}

TEST(InputDecoderTest, SequenceSplitAcrossReadsDecodesTheSame) {
  InputDecoder decoder([] { return std::int64_t{0}; });
  Feed(decoder, "\033[5;");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(Drain(decoder).empty());
  Feed(decoder, "5~\xc3");
  EXPECT_TRUE(decoder.Pending());
  Feed(decoder, "\xa9");
  EXPECT_FALSE(decoder.Pending());
  const std::vector<ui::Event> events = Drain(decoder);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].IsKey(ui::key::kCtrlPgUp));
  EXPECT_TRUE(events[1].IsKey(0x82));
}

TEST(InputDecoderTest, EscWaitsForTheTimeout) {
  InputDecoder decoder([] { return std::int64_t{0}; });
  decoder.Add(0x1B);
  EXPECT_TRUE(Drain(decoder).empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Timeout();
  const std::vector<ui::Event> events = Drain(decoder);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].IsKey(ui::key::kEsc));
  EXPECT_FALSE(decoder.Pending());
}

TEST(InputDecoderTest, EscAloneAtTheEndOfAReadIsTheEscKeyWhenTheNextReadCannotContinueIt) {
  const struct {
    const char* what;
    std::string second_read;
    std::vector<int> keys;
  } cases[] = {
      {"a digit", "4", {ui::key::kEsc, '4'}},
      {"a letter", "q", {ui::key::kEsc, 'q'}},
      {"Enter", "\r", {ui::key::kEsc, ui::key::kEnter}},
      {"a CSI sequence split after ESC", "[A", {ui::key::kUp}},
      {"an SS3 sequence split after ESC", "OP", {ui::key::kF1}},
  };
  for (const auto& c : cases) {
    InputDecoder decoder([] { return std::int64_t{0}; });
    decoder.StartRead(0x1B);
    decoder.Add(0x1B);
    decoder.StartRead(static_cast<std::uint8_t>(c.second_read[0]));
    Feed(decoder, c.second_read);
    decoder.Timeout();
    std::vector<int> keys;
    for (const ui::Event& event : Drain(decoder)) keys.push_back(event.key);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
  // Within one read ESC + letter stays Alt+letter.
  EXPECT_EQ(Keys("\033q"), std::vector<int>{ui::key::AltLetter('q')});
}

// A key's bytes that arrive apart (a slow link) are one key while each
// comes within the escape delay of the one before; past it, what waits is
// decided, an ESC alone being the Esc key, and the rest reads afresh.
TEST(InputDecoderTest, SequencesSplitByMoreOrLessThanTheEscapeDelay) {
  const struct {
    const char* what;
    int delay;
    std::vector<std::pair<int, std::string>> reads;  // (ms after the last, bytes)
    std::vector<int> keys;
  } cases[] = {
      {"Up split, within 50 ms", 50, {{0, "\033"}, {49, "[A"}}, {ui::key::kUp}},
      {"Up split, 50 ms apart", 50, {{0, "\033"}, {50, "[A"}}, {ui::key::kEsc, '[', 'A'}},
      {"Up split twice, each within", 50, {{0, "\033"}, {40, "["}, {40, "A"}}, {ui::key::kUp}},
      {"F1 split, within a longer delay", 300, {{0, "\033O"}, {250, "P"}}, {ui::key::kF1}},
      {"Up split, past a longer delay", 300, {{0, "\033"}, {300, "[A"}}, {ui::key::kEsc, '[', 'A'}},
      {"Esc alone, a delay of 0", 0, {{0, "\033"}}, {ui::key::kEsc}},
      {"Esc alone, then a letter in the next read",
       50,
       {{0, "\033"}, {10, "q"}},
       {ui::key::kEsc, 'q'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::int64_t now = 1000;
    InputDecoder decoder([&now] { return now; }, c.delay);
    std::vector<int> keys;
    const auto take = [&] {
      while (auto event = decoder.Next()) keys.push_back(event->key);
    };
    for (const auto& [after, bytes] : c.reads) {
      now += after;
      take();  // a look meanwhile, as the backend makes
      decoder.StartRead(static_cast<std::uint8_t>(bytes[0]));
      Feed(decoder, bytes);
      take();
    }
    now += c.delay;
    take();  // nothing more comes: the delay decides
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(EscapeDelayFromEnvironment, ANumberOfMillisecondsOrTheDefault) {
  const struct {
    const char* value;
    int ms;
  } cases[] = {
      {nullptr, 50},
      {"", 50},
      {"0", 0},
      {"25", 25},
      {"1000", 1000},
      {"60000", 60000},
      {"60001", 50},
      {"-5", 50},
      {"12ms", 50},
      {" 100", 50},
      {"99999999999999999999", 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeDelayFromEnvironment(c.value), c.ms) << (c.value ? c.value : "unset");
  }
}

TEST(InputDecoderTest, EndlessJunkIsDroppedAndInputRecovers) {
  InputDecoder decoder([] { return std::int64_t{0}; });
  Feed(decoder, "\033[");
  for (int i = 0; i < 200000; ++i) decoder.Add(i % 2 ? ';' : '7');
  EXPECT_TRUE(Drain(decoder).empty());
  Feed(decoder, "~q");  // the junk's final byte, then a real key
  const std::vector<ui::Event> events = Drain(decoder);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].IsKey('q'));
  EXPECT_FALSE(decoder.Pending());
}

struct MouseCase {
  const char* what;
  std::string bytes;
  ui::EventKind kind;
  int col;
  int row;
};

TEST(InputDecoderTest, ModeReportsAreKeptApartFromTheKeys) {
  struct ReportCase {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
    std::vector<std::pair<int, int>> reports;
  };
  const ReportCase cases[] = {
      {"a report between keys", "a\033[?69;2$yb", {'a', 'b'}, {{69, 2}}},
      {"split across reads", "\033[?69;1$y", {}, {{69, 1}}},
      {"rxvt's Shift+Insert still a key", "\033[2$", {ui::key::kIns}, {}},
      {"a report without its value is dropped whole", "\033[?69$yx", {'x'}, {}},
      {"one of another form is dropped whole", "\033[69;2$yx", {'x'}, {}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.what);
    InputDecoder decoder([] { return std::int64_t{0}; });
    for (char ch : c.bytes) {
      decoder.StartRead(static_cast<std::uint8_t>(ch));  // one byte a read
      decoder.Add(static_cast<std::uint8_t>(ch));
    }
    decoder.Timeout();
    std::vector<int> keys;
    for (const ui::Event& event : Drain(decoder)) keys.push_back(event.key);
    EXPECT_EQ(keys, c.keys);
    std::vector<std::pair<int, int>> reports;
    while (auto report = decoder.NextReport()) reports.emplace_back(report->mode, report->value);
    EXPECT_EQ(reports, c.reports);
  }
  // However many come unread, only the last few are kept.
  InputDecoder decoder([] { return std::int64_t{0}; });
  for (int i = 0; i < 1000; ++i) Feed(decoder, "\033[?69;2$y");
  int kept = 0;
  while (decoder.NextReport()) ++kept;
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 1000);
}

// In a character set of one byte a character (here ISO-8859-1) a byte from
// 0x80 up is a letter, not the start of UTF-8 nor Alt + a letter; one that
// code page 437 lacks, or a control, is dropped.
TEST(InputDecoderTest, EightBitCharactersAreTheSetsLetters) {
  std::array<char32_t, 128> latin1{};
  for (int b = 0xA0; b <= 0xFF; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
  const KeyCase cases[] = {
      {"é alone (Alt+I as meta)", "\xE9", {0x82}},
      // Ã ©: not in code page 437, refused so that a field can say so
      {"é then a continuation byte (UTF-8's é)",
       "\xC3\xA9",
       {ui::key::kUntypable, ui::key::kUntypable}},
      {"ñ, ¿ and ½ among ASCII",
       "a\xF1\xBF\xBD"
       "b",
       {'a', 0xA4, 0xA8, 0xAB, 'b'}},
      {"a C1 control and ¤ (not in code page 437)", "\x85\xA4x", {ui::key::kUntypable, 'x'}},
      {"Alt+letter still by ESC", "\033x", {ui::key::AltLetter('x')}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    InputDecoder decoder([] { return std::int64_t{0}; });
    decoder.SetEightBit(latin1);
    Feed(decoder, c.bytes);
    decoder.Timeout();
    std::vector<int> keys;
    for (const ui::Event& event : Drain(decoder)) keys.push_back(event.key);
    EXPECT_EQ(keys, c.keys);
  }
}

// A report of the cursor's position is taken only where one is due and it
// cannot be a key: on the first row it is Shift+F3 or the like.
TEST(InputDecoderTest, CursorReportsAreKeptApartWhereOneIsDue) {
  InputDecoder decoder([] { return std::int64_t{0}; });
  Feed(decoder, "\033[2;3R");  // none due: a key, Alt+F3
  EXPECT_FALSE(decoder.NextCursorReport());
  decoder.ExpectCursorReport();
  Feed(decoder, "a\033[1;2R\033[2;3Rb\033[2;2R");
  const std::optional<InputDecoder::CursorReport> report = decoder.NextCursorReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->row, 2);
  EXPECT_EQ(report->col, 3);
  EXPECT_FALSE(decoder.NextCursorReport()) << "one was due, one taken";
  std::vector<int> keys;
  for (const ui::Event& event : Drain(decoder)) keys.push_back(event.key);
  const int shift_f3 = Keys("\033[1;2R").at(0);
  // The second report, not due, is decoded as a key sequence as before.
  std::vector<int> expected = Keys("\033[2;3R");
  for (int key : {int{'a'}, shift_f3, int{'b'}}) expected.push_back(key);
  for (int key : Keys("\033[2;2R")) expected.push_back(key);
  EXPECT_EQ(keys, expected);
}

TEST(InputDecoderTest, MouseReports) {
  const MouseCase cases[] = {
      {"SGR left press", "\033[<0;12;7M", ui::EventKind::kMouseDown, 12, 7},
      {"SGR left release", "\033[<0;12;7m", ui::EventKind::kMouseUp, 12, 7},
      {"SGR drag with left held", "\033[<32;80;25M", ui::EventKind::kMouseDrag, 80, 25},
      {"SGR press with Ctrl held", "\033[<16;3;4M", ui::EventKind::kMouseDown, 3, 4},
      {"SGR wheel up", "\033[<64;5;6M", ui::EventKind::kWheelUp, 5, 6},
      {"SGR wheel down", "\033[<65;5;6M", ui::EventKind::kWheelDown, 5, 6},
      {"SGR beyond column 223", "\033[<0;300;2M", ui::EventKind::kMouseDown, 300, 2},
      {"X10 left press", "\033[M !(", ui::EventKind::kMouseDown, 1, 8},
      {"X10 release", "\033[M#!(", ui::EventKind::kMouseUp, 1, 8},
      {"X10 drag", "\033[M@\"\"", ui::EventKind::kMouseDrag, 2, 2},
  };
  for (const MouseCase& c : cases) {
    InputDecoder decoder([] { return std::int64_t{0}; });
    Feed(decoder, c.bytes);
    const std::vector<ui::Event> events = Drain(decoder);
    ASSERT_EQ(events.size(), 1u) << c.what;
    EXPECT_EQ(events[0].kind, c.kind) << c.what;
    EXPECT_EQ(events[0].key, ui::key::kMouseLeft) << c.what;
    EXPECT_EQ(events[0].col, c.col) << c.what;
    EXPECT_EQ(events[0].row, c.row) << c.what;
    EXPECT_FALSE(events[0].double_click) << c.what;
  }
}

TEST(InputDecoderTest, OtherButtonsAndMalformedReportsAreDropped) {
  // Right and middle press/release, motion without a button, horizontal
  // wheel, reports with a field missing or one too many.
  EXPECT_EQ(Keys("\033[<2;4;4M\033[<2;4;4m\033[<1;4;4M\033[<35;4;4M\033[<66;4;4M"
                 "\033[<0;4M\033[<0;4;4;4M\033[M\"!!k"),
            std::vector<int>{'k'});
}

TEST(InputDecoderTest, DoubleClickIsASecondPressOnTheSameCellWithin400Ms) {
  std::int64_t now = 1000;
  InputDecoder decoder([&now] { return now; });
  auto press = [&](int col, int row, std::int64_t at) {
    now = at;
    Feed(decoder, "\033[<0;" + std::to_string(col) + ";" + std::to_string(row) + "M");
    Feed(decoder, "\033[<0;" + std::to_string(col) + ";" + std::to_string(row) + "m");
    const std::vector<ui::Event> events = Drain(decoder);
    EXPECT_EQ(events.size(), 2u);
    return events.at(0).double_click;
  };
  EXPECT_FALSE(press(10, 5, 1000));
  EXPECT_TRUE(press(10, 5, 1400));   // within 400 ms
  EXPECT_FALSE(press(10, 5, 1500));  // a third press starts afresh
  EXPECT_FALSE(press(10, 5, 1901));  // 401 ms after the previous press
  EXPECT_FALSE(press(11, 5, 1950));  // another cell
  EXPECT_TRUE(press(11, 5, 2000));
}

}  // namespace
}  // namespace terminal
