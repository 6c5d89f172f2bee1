/*
 * Pins down how text is wrapped to 61 characters over 100 lines: words are pulled up into free
 * room, and overlong lines are split downwards. Tables of text before and after cover the rules
 * one by one, and random bulletins then check that no character is lost or reordered. The rewrap,
 * insert and split calls return true when text was lost. A TextMark passed along has to stay with
 * its characters as they move.
 */
#include "editor/wrap_rules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace editor {
namespace {

Lines MakeLines(std::initializer_list<std::string> head) {
  Lines lines;
  std::size_t i = 0;
  for (const auto& text : head) lines[i++] = text;
  return lines;
}

std::string X(std::size_t n, char ch = 'x') { return std::string(n, ch); }

// Line ends leave no trace in the result, so text may move between lines, but a lost or added
// character shows.
std::string Joined(const Lines& lines) {
  std::string all;
  for (const auto& line : lines) all += line;
  return all;
}

struct RewrapCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

Lines FromVector(const std::vector<std::string>& head) {
  Lines lines;
  for (std::size_t i = 0; i < head.size(); ++i) lines[i] = head[i];
  return lines;
}

TEST(RewrapAll, FillsParagraphsByTheWrapRules) {
  // The room is 61 less the line's length, and a word counts with the space after it: 54
  // characters leave 7, which "abcdef " fills exactly, while 56 leave 5, too few for "abcdefg ". A
  // split goes after a space within the first 61 characters, or at 61 if there is none. In the
  // last case the tail of 60 joins a line of 61, and the 121 characters split once more at 61.
  const std::vector<RewrapCase> cases = {
      {"words are appended with no separator",
       {"Hello", "World", "", "Next"},
       {"HelloWorld", "", "Next"}},
      {"a trailing space separates the pulled words",
       {"Hello ", "World of text", "", "Next"},
       {"Hello World of text", "", "Next"}},
      {"leading blanks move up and the emptied line ends the paragraph",
       {"Hello", "   ", "World", ""},
       {"Hello   ", "", "World"}},
      {"blanks at the end of a line stay", {"Hello   ", "World"}, {"Hello   World"}},
      {"an empty line keeps paragraphs apart",
       {"One", "", "Two", "", "", "Three"},
       {"One", "", "Two", "", "", "Three"}},
      {"a word longer than the room stays",
       {X(55) + " ", "abcdefg hi"},
       {X(55) + " ", "abcdefg hi"}},
      {"a word that exactly fits moves", {X(53) + " ", "abcdef gh"}, {X(53) + " abcdef ", "gh"}},
      {"a full line takes nothing", {X(61), "ab"}, {X(61), "ab"}},
      {"62 characters without a space split at 61",
       {X(62), "next", "", "after"},
       {X(61), "xnext", "", "after"}},
      {"a split into an empty follower inserts a line",
       {X(62), "", "after"},
       {X(61), "x", "", "after"}},
      {"a split keeps the space at its point",
       {"word " + X(57, 'y'), "", "after"},
       {"word ", X(57, 'y'), "", "after"}},
      {"a space at position 61 stays on the line",
       {X(60) + " z", "", "after"},
       {X(60) + " ", "z", "", "after"}},
      {"a space at position 62 is not a split point",
       {X(61) + " ", "", "after"},
       {X(61), " ", "", "after"}},
      {"the carried tail fills the next line and splits again",
       {"a " + X(60, 'b'), X(30, 'c') + " " + X(30, 'd'), "", "after"},
       {"a ", X(60, 'b') + X(1, 'c'), X(29, 'c') + " " + X(30, 'd'), "", "after"}},
  };
  for (const auto& c : cases) {
    Lines lines = FromVector(c.before);
    EXPECT_FALSE(RewrapAll(lines)) << c.name;
    // Compares all the lines, so text left behind below the listed ones fails too.
    EXPECT_EQ(lines, FromVector(c.after)) << c.name;
  }
}

TEST(RewrapAll, LineHundredIsNeverSplitOnlyCut) {
  // Line 99 splits into line 100, which then holds more than the width and
  // is cut: reported as lost.
  Lines lines;
  LineAt(lines, 99) = X(62);
  LineAt(lines, 100) = X(61, 'z');
  EXPECT_TRUE(RewrapAll(lines));
  EXPECT_EQ(LineAt(lines, 99), X(61));
  EXPECT_EQ(LineAt(lines, 100), "x" + X(60, 'z'));

  Lines fits;
  LineAt(fits, 99) = X(62);
  EXPECT_FALSE(RewrapAll(fits));
  EXPECT_EQ(LineAt(fits, 100), "x");
}

TEST(RewrapAll, SplitThatPushesOffANonEmptyLineHundredReportsLoss) {
  Lines lines;
  for (int n = 1; n <= 100; ++n) LineAt(lines, n) = n % 2 == 1 ? X(61) : "";
  LineAt(lines, 100) = "last";
  LineAt(lines, 1) = X(62);  // its tail needs a new line 2
  EXPECT_TRUE(RewrapAll(lines));
  EXPECT_EQ(LineAt(lines, 2), "x");
  EXPECT_EQ(LineAt(lines, 100), X(61));  // old line 99; "last" fell off
}

TEST(LineOperations, InsertDropsLineHundredAndDeleteEmptiesIt) {
  Lines lines = MakeLines({"a", "b", "c"});
  LineAt(lines, 100) = "end";
  TextMark mark{2, 1};
  EXPECT_TRUE(InsertLine(lines, 2, &mark));
  EXPECT_EQ(LineAt(lines, 1), "a");
  EXPECT_EQ(LineAt(lines, 2), "");
  EXPECT_EQ(LineAt(lines, 3), "b");
  EXPECT_EQ(LineAt(lines, 100), "");
  // The mark goes down with "b", and its offset stays the same.
  EXPECT_EQ(mark, (TextMark{3, 1}));
  EXPECT_FALSE(InsertLine(lines, 50));

  LineAt(lines, 100) = "end";
  DeleteLine(lines, 1, &mark);
  EXPECT_EQ(LineAt(lines, 1), "");
  EXPECT_EQ(LineAt(lines, 2), "b");
  EXPECT_EQ(LineAt(lines, 99), "end");
  EXPECT_EQ(LineAt(lines, 100), "");
  EXPECT_EQ(mark, (TextMark{2, 1}));
}

TEST(Split, CarriedTailIsCutAt255Characters) {
  Lines lines;
  // The tail of 298 and the follower of 40 make 338 characters. The cut at 255 takes the whole
  // follower and 43 of the tail.
  std::string c = "a " + X(298, 'b');
  std::string f = X(40, 'f');
  EXPECT_TRUE(Split(lines, 1, c, f));
  EXPECT_EQ(c, "a ");
  EXPECT_EQ(f, X(255, 'b'));

  std::string c2 = "a " + X(200, 'b');
  std::string f2 = X(53, 'f');
  EXPECT_FALSE(Split(lines, 1, c2, f2));
  EXPECT_EQ(f2, X(200, 'b') + X(53, 'f'));
}

TEST(RewrapFrom, MarkStaysWithItsCharacters) {
  struct MarkCase {
    const char* name;
    std::vector<std::string> before;
    int first;
    TextMark mark;
    TextMark expected;
  };
  const std::vector<MarkCase> cases = {
      {"inside the tail of a split", {X(50) + " abcdefghijkl"}, 1, {1, 55}, {2, 4}},
      {"right at the split point stays above", {X(50) + " abcdefghijkl"}, 1, {1, 51}, {1, 51}},
      {"after a word pulled up", {"Hello ", "World of text"}, 1, {2, 6}, {1, 12}},
      {"before the first pulled word", {"Hello ", "World"}, 1, {2, 0}, {1, 6}},
      {"in a follower that stays", {X(58) + " ", "abcdef"}, 1, {2, 3}, {2, 3}},
      {"below emptied lines moves up", {"Hello ", "World", "x", "", "y"}, 1, {5, 1}, {3, 1}},
      {"above the first line is untouched", {"a", "b", "c"}, 2, {1, 1}, {1, 1}},
  };
  for (const auto& c : cases) {
    Lines lines = FromVector(c.before);
    TextMark mark = c.mark;
    RewrapFrom(lines, c.first, &mark);
    EXPECT_EQ(mark, c.expected) << c.name;
  }
}

// Random bulletins of words, blanks and empty lines, every line within the
// wrap width.
Lines RandomBulletin(std::mt19937& rng) {
  static const char* kWords[] = {
      "a", "to", "the", "word", "bulletin", "board", "x", "yy", "supercalifragilistic", "  ", " "};
  Lines lines;
  std::uniform_int_distribution<int> pick(0, 10);
  std::uniform_int_distribution<int> words(0, 14);
  std::uniform_int_distribution<int> percent(0, 99);
  for (auto& line : lines) {
    if (percent(rng) < 25) continue;
    const int n = words(rng);
    for (int w = 0; w < n; ++w) {
      std::string piece = kWords[pick(rng)];
      if (percent(rng) < 70) piece += ' ';
      // The first piece that doesn't fit ends the line. With the input inside the width no line
      // needs a split, so the property test can demand that nothing is lost.
      if (line.size() + piece.size() > static_cast<std::size_t>(kWrapWidth)) break;
      line += piece;
    }
  }
  return lines;
}

TEST(RewrapAll, KeepsEveryCharacterInOrderAndIsIdempotent) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 500; ++round) {
    Lines lines = RandomBulletin(rng);
    const std::string text = Joined(lines);
    ASSERT_FALSE(RewrapAll(lines));
    ASSERT_EQ(Joined(lines), text);
    for (const auto& line : lines) ASSERT_LE(line.size(), static_cast<std::size_t>(kWrapWidth));
    const Lines once = lines;
    // Text that is already wrapped must come through a second pass unchanged.
    ASSERT_FALSE(RewrapAll(lines));
    ASSERT_EQ(lines, once) << "round " << round;
  }
}

}  // namespace
}  // namespace editor
