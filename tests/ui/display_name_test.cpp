// File names on the screen: shown in code page 437, typed back as the file
// system spells them, and cut to fit.
#include "ui/display_name.h"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

TEST(ShortenFromLeft, KeepsTheEnd) {
  EXPECT_EQ(ShortenFromLeft("/home/bbs", 40), "/home/bbs");
  EXPECT_EQ(ShortenFromLeft("/home/sysop/bulletins", 13), ".../bulletins");
  EXPECT_EQ(ShortenFromLeft("/abcdefgh", 9), "/abcdefgh");
  EXPECT_EQ(ShortenFromLeft("/abcdefghi", 9), "...defghi");
}

TEST(ShortenInMiddle, KeepsBothEnds) {
  EXPECT_EQ(ShortenInMiddle("/home/bbs", 9), "/home/bbs");
  EXPECT_EQ(ShortenInMiddle("/home/sysop/bulletins/NEWS.BUL", 18), "/home...s/NEWS.BUL");
  EXPECT_EQ(ShortenInMiddle("/abcdefghij", 3), "hij");
  EXPECT_EQ(ShortenInMiddle("/abcdefghij", 0), "");
}

TEST(DisplayName, OnlyCodePage437BytesReachTheScreen) {
  EXPECT_EQ(DisplayName("NEWS.BUL"), "NEWS.BUL");
  EXPECT_EQ(DisplayName("caf\xC3\xA9.bul"), "caf\x82.bul");  // é has a glyph
  EXPECT_EQ(DisplayName("\xE4\xB8\xAD.bul"), "?.bul");       // this one has none
  EXPECT_EQ(DisplayName("bad\xFF\xC3.bul"), "bad??.bul");    // not UTF-8
  EXPECT_EQ(DisplayName("line\nbreak\x1B"), "line?break?");  // control characters
  EXPECT_EQ(DisplayName("\xC0\xAF"), "??");                  // overlong "/"
}

TEST(FileSystemName, TypedCodePage437BecomesUtf8AndShowsBackAsTyped) {
  struct Case {
    std::string typed;
    std::string on_disk;
  };
  const Case cases[] = {
      {"NEWS.BUL", "NEWS.BUL"},  // ASCII as it is
      {"n\x82", "n\xC3\xA9"},    // é
      {"caf\x82/*.BUL", "caf\xC3\xA9/*.BUL"},
      {"\x9C\xE1", "\xC2\xA3\xC3\x9F"},          // £ß
      {"\xB0\xDB", "\xE2\x96\x91\xE2\x96\x88"},  // ░█, three bytes each
      {"\x7F", "\xE2\x8C\x82"},                  // ⌂
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileSystemName(c.typed), c.on_disk) << c.typed;
    EXPECT_EQ(DisplayName(c.on_disk), c.typed) << c.typed;
  }
  // Every byte that can be typed comes back as it was.
  std::string all;
  for (int b = 0x20; b <= 0xFF; ++b) all += static_cast<char>(b);
  EXPECT_EQ(DisplayName(FileSystemName(all)), all);
}

}  // namespace
}  // namespace ui
