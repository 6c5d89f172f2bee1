#include "app/quoted_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(QuotedNameTest, QuotesAsCoreutilsMessagesDo) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"NEWS.BUL", "NEWS.BUL"},
      {"/tmp/wren-slate_1/RESCUE-1A2B.BUL", "/tmp/wren-slate_1/RESCUE-1A2B.BUL"},
      {"caf\xC3\xA9.BUL", "caf\xC3\xA9.BUL"},
      {"", "''"},
      {"my news.BUL", "'my news.BUL'"},
      {"it's.BUL", "\"it's.BUL\""},
      {"it's $HOME", "'it'\\''s $HOME'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\x1b[2J.BUL", "''$'\\033''[2J.BUL'"},
      {"tab\t", "'tab'$'\\t'"},
      {"del\x7f", "'del'$'\\177'"},
      {"it's\r", "'it'\\''s'$'\\r'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::QuotedName(c.name), c.shown) << c.name;
  }
  // An operand in a complaint is in quotes even when it needs none.
  EXPECT_EQ(app::QuotedOperand("NEWS.BUL"), "'NEWS.BUL'");
  EXPECT_EQ(app::QuotedOperand("my news.BUL"), "'my news.BUL'");
  EXPECT_EQ(app::QuotedOperand("a\nb"), "'a'$'\\n''b'");
}

}  // namespace
