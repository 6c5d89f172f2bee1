// Bracketed pastes: ESC [ 200 ~ ... ESC [ 201 ~ as one event of text.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/input/input_decoder.h"
#include "ui/keys.h"

namespace terminal {
namespace {

constexpr char kSub = ui::Event::kPasteSubstitute;

void Feed(InputDecoder& decoder, const std::string& bytes) {
  for (char c : bytes) decoder.Add(static_cast<std::uint8_t>(c));
}

std::vector<ui::Event> Drain(InputDecoder& decoder) {
  std::vector<ui::Event> events;
  while (auto event = decoder.Next()) events.push_back(*event);
  return events;
}

// "text" for a paste, the key code in decimal for a key.
std::vector<std::string> Described(const std::vector<ui::Event>& events) {
  std::vector<std::string> out;
  for (const ui::Event& e : events) {
    out.push_back(e.kind == ui::EventKind::kPaste ? "paste:" + e.text : std::to_string(e.key));
  }
  return out;
}

std::string Pasted(const std::string& text) { return "\033[200~" + text + "\033[201~"; }

TEST(InputDecoderPasteTest, APasteIsOneEventOfCodePage437Text) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> events;
  } cases[] = {
      {"plain text", Pasted("Hello, world"), {"paste:Hello, world"}},
      {"keys around it stay keys", "a" + Pasted("bc") + "\r", {"97", "paste:bc", "13"}},
      {"CR, LF and CR LF each a line end", Pasted("a\rb\nc\r\nd\r\r"), {"paste:a\nb\nc\nd\n\n"}},
      {"escape sequences inside are text",
       Pasted("\033[A\033\033[200~x"),
       {"paste:\033[A\033\033[200~x"}},
      {"Tab and other control codes as they came; NUL and DEL left out",
       Pasted(std::string("a\tb\x01\x7f\0c", 8)),
       {"paste:a\tb\x01"
        "c"}},
      {"UTF-8 into code page 437",
       Pasted("Caf\xC3\xA9 \xC2\xBD \xE2\x94\x80"),
       {"paste:Caf\x82 \xAB \xC4"}},
      {"characters code page 437 lacks, or has as control codes",
       Pasted("\xF0\x9F\x98\x80|\xE2\x98\xBA|\xC2\x85|\xC3"),
       {"paste:" + std::string(1, kSub) + "|" + kSub + "|" + "|" + kSub}},
      {"an empty paste", Pasted(""), {"paste:"}},
      {"an end marker alone is nothing", "\033[201~x", {"120"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InputDecoder decoder([] { return std::int64_t{0}; });
    Feed(decoder, c.bytes);
    EXPECT_EQ(Described(Drain(decoder)), c.events);
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(InputDecoderPasteTest, EightBitCharactersOfThePasteAreTheSetsLetters) {
  std::array<char32_t, 128> latin1{};
  for (int b = 0xA0; b <= 0xFF; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
  InputDecoder decoder([] { return std::int64_t{0}; });
  decoder.SetEightBit(latin1);
  Feed(decoder, Pasted("\xE9\xF1\xA4\x85"));
  // é, ñ; ¤ is not in code page 437, and 0x85 is no letter of the set.
  EXPECT_EQ(Described(Drain(decoder)),
            std::vector<std::string>{"paste:\x82\xA4" + std::string(2, kSub)});
}

// A terminal sends its start marker in one write, but a paste may come in
// reads as far apart as a slow line makes them: inside it, the escape delay
// decides nothing, and an end marker split across reads still ends it.
TEST(InputDecoderPasteTest, APasteInReadsFarApartIsStillOnePaste) {
  std::int64_t now = 0;
  InputDecoder decoder([&now] { return now; });
  std::vector<ui::Event> events;
  const auto read = [&](const std::string& bytes, int after_ms) {
    now += after_ms;
    for (const ui::Event& e : Drain(decoder)) events.push_back(e);
    decoder.StartRead(static_cast<std::uint8_t>(bytes[0]));
    Feed(decoder, bytes);
    for (const ui::Event& e : Drain(decoder)) events.push_back(e);
  };
  read("\033[200~one", 0);
  read("\r", 300);
  read("\033", 300);  // an Esc, had it been typed
  read("two\033[2", 300);
  read("01~", 300);
  read("z", 300);
  EXPECT_EQ(Described(events), (std::vector<std::string>{"paste:one\n\033two", "122"}));
}

TEST(InputDecoderPasteTest, APasteWithoutItsEndMarkerEndsAfterASilence) {
  std::int64_t now = 0;
  InputDecoder decoder([&now] { return now; });
  Feed(decoder, "\033[200~half a paste\033[20");
  EXPECT_TRUE(Drain(decoder).empty());
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.MsUntilTimeout(), InputDecoder::kPasteSilenceMs);
  now += InputDecoder::kPasteSilenceMs - 1;
  EXPECT_TRUE(Drain(decoder).empty());
  now += 1;
  EXPECT_EQ(Described(Drain(decoder)), std::vector<std::string>{"paste:half a paste\033[20"});
  // Keys again afterwards.
  Feed(decoder, "q");
  EXPECT_EQ(Described(Drain(decoder)), std::vector<std::string>{"113"});
  EXPECT_FALSE(decoder.Pending());
}

TEST(InputDecoderPasteTest, APasteKeepsABoundedTextAndCountsTheRestLeftOut) {
  const std::size_t most = InputDecoder::kMostPasteBytes;
  InputDecoder decoder([] { return std::int64_t{0}; });
  // Two-byte characters across the bound: the one it cuts counts as left out.
  std::string text(most - 1, 'a');
  for (int i = 0; i < 1000; ++i) text += "\xC3\xA9";
  Feed(decoder, Pasted(text));
  const std::vector<ui::Event> events = Drain(decoder);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text.size(), most - 1 + 1);  // the cut é is a character unknown
  EXPECT_EQ(events[0].text.back(), kSub);
  EXPECT_EQ(events[0].left_out, 999);
  // An endless paste holds only the bound, and ends at a silence.
  std::int64_t now = 0;
  InputDecoder endless([&now] { return now; });
  Feed(endless, "\033[200~");
  for (int i = 0; i < 4; ++i) Feed(endless, std::string(most, 'x'));
  now += InputDecoder::kPasteSilenceMs;
  const std::vector<ui::Event> ended = Drain(endless);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].text.size(), most);
  EXPECT_EQ(ended[0].left_out, static_cast<int>(3 * most));
}

}  // namespace
}  // namespace terminal
