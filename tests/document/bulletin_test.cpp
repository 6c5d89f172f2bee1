/*
 * Checks which line a bulletin counts as its last used one, and that clearing empties every line.
 * The count stops before the first run of 21 empty lines, so text below such a run is ignored.
 */
#include "document/bulletin.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace document {
namespace {

struct LineCountCase {
  const char* name;
  // Inclusive ranges of lines that hold text; every other line is empty.
  std::vector<std::pair<int, int>> filled;
  int expected;
};

TEST(BulletinLineCountTest, StopsAtTheFirstRunOfTwentyOneEmptyLines) {
  const std::vector<LineCountCase> cases = {
      {"cleared", {}, 0},
      {"only line 100", {{100, 100}}, 0},
      {"only line 21", {{21, 21}}, 21},
      {"only line 22", {{22, 22}}, 0},
      {"lines 1 and 22, twenty empty between", {{1, 1}, {22, 22}}, 22},
      {"lines 1 and 23, twenty-one empty between", {{1, 1}, {23, 23}}, 1},
      {"all 100", {{1, 100}}, 100},
      {"1 to 79 and 100, twenty empty between", {{1, 79}, {100, 100}}, 100},
      {"1 to 50", {{1, 50}}, 50},
      {"1, then 30 to 40 after twenty-eight empty", {{1, 1}, {30, 40}}, 1},
  };
  for (const auto& c : cases) {
    Bulletin bulletin;
    for (const auto& [first, last] : c.filled) {
      for (int number = first; number <= last; ++number) bulletin.Line(number) = "text";
    }
    EXPECT_EQ(BulletinLineCount(bulletin), c.expected) << c.name;
  }
}

TEST(BulletinLineCountTest, ALineOfBlanksIsNotEmpty) {
  Bulletin bulletin;
  bulletin.Line(1) = " ";
  EXPECT_EQ(BulletinLineCount(bulletin), 1);
}

TEST(BulletinTest, ClearEmptiesEveryLine) {
  Bulletin bulletin;
  bulletin.Line(1) = "a";
  bulletin.Line(100) = std::string(61, 'z');
  ClearBulletin(bulletin);
  EXPECT_EQ(bulletin, Bulletin{});
}

}  // namespace
}  // namespace document
