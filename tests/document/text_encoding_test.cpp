#include "document/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace document {
namespace {

// Whether each text is UTF-8, fed whole and fed in two pieces split at
// every place: a sequence cut between two pieces, or an ASCII run read
// eight bytes at a time, gives the same answer.
TEST(Utf8ScanTest, TheSameAnswerWhereverTheTextIsSplit) {
  const std::string ascii_run = "sixteen letters.";
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"", false},
      {ascii_run + ascii_run, false},  // ASCII alone reads the same either way
      {ascii_run + "caf\xC3\xA9" + ascii_run, true},
      {ascii_run + "\xE2\x82\xAC" + ascii_run + "\xF0\x9F\x98\x80", true},
      {ascii_run + "\xC3\xA9" + ascii_run + "\xFF", false},
      {ascii_run + "\x82t\x82", false},             // code page 437
      {"\xC3\xA9\xC0\xAF" + ascii_run, false},      // overlong
      {"\xC3\xA9\xE0\x9F\xBF" + ascii_run, false},  // overlong of three bytes
      {"\xC3\xA9\xED\xA0\x80" + ascii_run, false},  // surrogate
      {"\xC3\xA9\xF4\x90\x80\x80", false},          // past U+10FFFF
      {ascii_run + "\xC3", false},                  // cut short at the end
      {ascii_run + "\xE2\x82" + ascii_run, false},  // cut short mid-text
  };
  for (const auto& c : cases) {
    for (std::size_t split = 0; split <= c.text.size(); ++split) {
      Utf8Scan scan;
      scan.Feed(std::string_view(c.text).substr(0, split));
      scan.Feed(std::string_view(c.text).substr(split));
      EXPECT_EQ(scan.IsUtf8(), c.utf8) << ::testing::PrintToString(c.text) << " split at " << split;
    }
  }
}

}  // namespace
}  // namespace document
