#include "generator/ascii_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/labels.h"
#include "os/file_error.h"
#include "rows.h"
#include "support/scratch_dir.h"

namespace generator {
namespace {

using test_support::ReadBytes;
using test_support::ScratchDir;

const os::Clock kJanuary5th1994 = [] { return os::CalendarDate{1994, 1, 5}; };
const std::string kLantern = "The Lantern Hollow Board";

std::string Title(std::string_view bbs_name) {
  return document::TitleLabel(document::LabelStyle::kAscii, bbs_name);
}
std::string Date() { return document::DateLabel(document::LabelStyle::kAscii, kJanuary5th1994); }

// The frame's rows, typed out here so that a wrong literal in the writer
// shows.
const std::string kTop =
    "  +-:-------------------------------------------------------------------:-+";
const std::string kBlank =
    "  :o:                                                                   :o:";
const std::string kBlankShadow = kBlank + "XX";
const std::string kBottomShadow = kTop + "XX";
const std::string kUnder =
    "    XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
const std::string kFooter = "                  Wrenslt v1.00.g * Written by Otto Brenvik";

TEST(AsciiBulletinBytesTest, TheFrameLiteralsHaveTheirLengths) {
  EXPECT_EQ(kTop.size(), 75u);
  EXPECT_EQ(kBlank.size(), 75u);
  EXPECT_EQ(kUnder.size(), 77u);
  EXPECT_EQ(kFooter.size(), 59u);
  EXPECT_EQ(kTop.find_first_not_of('-', 5), 72u);  // 67 hyphens between the colons
}

TEST(AsciiBulletinBytesTest, WorkedExampleByteForByte) {
  document::Bulletin bulletin;
  bulletin.Line(1) = "Welcome, callers!";
  bulletin.Line(2) = "New files are online.";
  const std::vector<std::string> expected = {
      kTop,
      kBlank,
      "  :o:   -= The Lantern Hollow Board =-          -= January 5, 1994 =-   :o:XX",
      kBlankShadow,
      "  :o:   Welcome, callers!                                               :o:XX",
      "  :o:   New files are online.                                           :o:XX",
      kBlankShadow,
      kBottomShadow,
      kUnder,
      kFooter,
  };
  const std::string bytes = AsciiBulletinBytes(bulletin, kLantern, Date());
  EXPECT_EQ(bytes.size(), 768u);
  EXPECT_EQ(SplitRows(bytes), expected);
}

TEST(AsciiBulletinBytesTest, RowsForEachShapeOfBulletin) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // lines 1, 2, ...
    std::string bbs_name;
    std::size_t rows;
    std::string title_shown;  // what the header row shows of the title label
    std::size_t gap;          // the spaces between it and the date label
  };
  std::vector<std::string> hundred(100, "text");
  const std::vector<Case> cases = {
      {"empty bulletin", {}, kLantern, 8, Title(kLantern), 10},
      {"one line", {"one"}, kLantern, 9, Title(kLantern), 10},
      {"a hundred lines", hundred, kLantern, 108, Title(kLantern), 10},
      {"one space left", {"one"}, std::string(33, 'B'), 9, Title(std::string(33, 'B')), 1},
      {"labels of 49 characters together touch, whole",
       {"one"},
       std::string(34, 'B'),
       9,
       Title(std::string(34, 'B')),
       0},
      {"one more: the name is cut, its decoration kept, one space left",
       {"one"},
       std::string(35, 'B'),
       9,
       Title(std::string(33, 'B')),
       1},
      {"a long name is cut in the same way",
       {"one"},
       std::string(40, 'B'),
       9,
       Title(std::string(33, 'B')),
       1},
      {"empty name", {"one"}, "", 9, "-=  =-", 34},
  };
  for (const auto& c : cases) {
    document::Bulletin bulletin;
    for (std::size_t i = 0; i < c.lines.size(); ++i) bulletin.lines[i] = c.lines[i];
    const std::vector<std::string> rows =
        SplitRows(AsciiBulletinBytes(bulletin, c.bbs_name, Date()));
    ASSERT_EQ(rows.size(), c.rows) << c.name;
    EXPECT_EQ(rows[0], kTop) << c.name;
    EXPECT_EQ(rows[1], kBlank) << c.name;
    EXPECT_EQ(rows[2].size(), 77u) << c.name;
    // The title at the left, the gap, the date label whole.
    EXPECT_EQ(rows[2], "  :o:   " + c.title_shown + std::string(c.gap, ' ') + Date() + "   :o:XX")
        << c.name;
    EXPECT_EQ(rows[3], kBlankShadow) << c.name;
    for (std::size_t j = 1; j <= c.lines.size(); ++j) {
      EXPECT_EQ(rows[3 + j].size(), 77u) << c.name << " row of line " << j;
    }
    const std::size_t n = c.lines.size();
    EXPECT_EQ(rows[4 + n], kBlankShadow) << c.name;
    EXPECT_EQ(rows[5 + n], kBottomShadow) << c.name;
    EXPECT_EQ(rows[6 + n], kUnder) << c.name;
    EXPECT_EQ(rows[7 + n], kFooter) << c.name;
  }
}

TEST(AsciiBulletinBytesTest, ContentRowsAreFilledTo61Columns) {
  document::Bulletin bulletin;
  bulletin.Line(1) = std::string(61, '=');
  bulletin.Line(3) = "\xB0 high \x07 bytes";
  const std::vector<std::string> rows = SplitRows(AsciiBulletinBytes(bulletin, "", Date()));
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[4], "  :o:   " + std::string(61, '=') + "   :o:XX");
  EXPECT_EQ(rows[5], "  :o:   " + std::string(61, ' ') + "   :o:XX");
  EXPECT_EQ(rows[6], "  :o:   \xB0 high \x07 bytes" + std::string(47, ' ') + "   :o:XX");
}

TEST(WriteAsciiBulletinTest, WritesTheNameAsTypedWithAsc) {
  ScratchDir dir;
  document::Bulletin bulletin;
  bulletin.Line(1) = "Welcome, callers!";
  test_support::WriteBytes(dir / "news.ASC", std::string(2000, 'o'));
  WriteAsciiBulletin(dir / "news", bulletin, kLantern, kJanuary5th1994);
  EXPECT_EQ(ReadBytes(dir / "news.ASC"), AsciiBulletinBytes(bulletin, kLantern, Date()));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"news.ASC"});
}

TEST(WriteAsciiBulletinTest, AMissingDirectoryFailsWithError3) {
  ScratchDir dir;
  try {
    WriteAsciiBulletin(dir / "gone/NEWS", document::Bulletin{}, kLantern, kJanuary5th1994);
    FAIL() << "no error";
  } catch (const os::FileError& e) {
    EXPECT_EQ(e.code(), 3);
    EXPECT_EQ(e.op(), os::FileOp::kCreate);
    EXPECT_EQ(e.path(), dir / "gone/NEWS.ASC");
  }
}

}  // namespace
}  // namespace generator
