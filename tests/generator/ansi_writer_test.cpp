#include "generator/ansi_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/labels.h"
#include "generator/ascii_writer.h"
#include "rows.h"
#include "support/ansi_columns.h"
#include "support/scratch_dir.h"

namespace generator {
namespace {

using test_support::ReadBytes;
using test_support::ScratchDir;
using test_support::VisibleColumns;

const os::Clock kJanuary5th1994 = [] { return os::CalendarDate{1994, 1, 5}; };
const std::string kLantern = "The Lantern Hollow Board";

std::string Title(std::string_view bbs_name) {
  return document::TitleLabel(document::LabelStyle::kAnsi, bbs_name);
}
std::string Date() { return document::DateLabel(document::LabelStyle::kAnsi, kJanuary5th1994); }

std::string Times(std::size_t count, char c) { return std::string(count, c); }

// The pieces of the rows, typed out here so that a wrong byte in the writer
// shows.
const std::string kMargin = "\x1b[0m\x1b[30;41m  ";
const std::string kTopBorder =
    "\x1b[0m\x1b[30;46m\xDA\xC4\xC2" + Times(67, '\xC4') + "\xC2\xC4\xBF";
const std::string kBottomBorder =
    "\x1b[0m\x1b[30;46m\xC0\xC4\xC1" + Times(67, '\xC4') + "\xC1\xC4\xD9";
const std::string kSide = "\x1b[0m\x1b[30;46m\xB3o\xB3";
const std::string kBlankPanel = "\x1b[1m\x1b[37;44m" + Times(67, ' ');
const std::string kPlainEnd = "\x1b[0m\x1b[30;41m    \x1b[0m\x1b[37;40m";
const std::string kShadowEnd = "\x1b[0m\x1b[30;41m\xB1\xB1  \x1b[0m\x1b[37;40m";
const std::string kHeaderStart = "\x1b[0m\x1b[30;46m\xB3o\xB3\x1b[0m\x1b[34;46m   ";
const std::string kHeaderFinish = "\x1b[0m\x1b[30;46m   \xB3o\xB3";
const std::string kOddLead = "\x1b[0m\x1b[34;46m   ";
const std::string kEvenLead = "\x1b[1m\x1b[37;44m   ";

const std::string kRedBand = "\x1b[0m\x1b[30;41m" + Times(79, ' ');
const std::string kBottomRow = kMargin + kBottomBorder + kShadowEnd;
const std::string kShadeRow = "\x1b[0m\x1b[30;41m    " + Times(73, '\xB1') + "  \x1b[0m\x1b[37;40m";
const std::string kFooter = "\x1b[0m\x1b[30;41m" + Times(20, ' ') +
                            "Wrenslt v1.00.g * Written by Otto Brenvik" + Times(18, ' ') +
                            "\x1b[0m\x1b[37;40m";

std::string ContentRow(const std::string& lead, const std::string& line) {
  return kMargin + kSide + lead + line + "   " + Times(61 - line.size(), ' ') + kSide + kShadowEnd;
}

TEST(AnsiBulletinBytesTest, ThePiecesHaveTheirLengths) {
  struct Case {
    const char* name;
    const std::string& piece;
    std::size_t bytes;
    std::size_t columns;
  };
  const std::vector<Case> cases = {
      {"margin", kMargin, 14, 2},
      {"top border", kTopBorder, 85, 73},
      {"bottom border", kBottomBorder, 85, 73},
      {"side", kSide, 15, 3},
      {"blank panel", kBlankPanel, 79, 67},
      {"plain end", kPlainEnd, 28, 4},
      {"shadow end", kShadowEnd, 28, 4},
      {"header start", kHeaderStart, 30, 6},
      {"header finish", kHeaderFinish, 18, 6},
      {"odd lead", kOddLead, 15, 3},
      {"even lead", kEvenLead, 15, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.piece.size(), c.bytes) << c.name;
    EXPECT_EQ(VisibleColumns(c.piece), c.columns) << c.name;
  }
}

TEST(AnsiBulletinBytesTest, OneLineBulletinByteForByte) {
  document::Bulletin bulletin;
  bulletin.Line(1) = "Welcome, callers!";
  const std::vector<std::string> expected = {
      kRedBand,
      kMargin + kTopBorder + kPlainEnd,
      kMargin + kSide + kBlankPanel + kSide + kPlainEnd,
      kMargin + kHeaderStart + Title(kLantern) + Times(10, ' ') + Date() + kHeaderFinish +
          kShadowEnd,
      kMargin + kSide + kBlankPanel + kSide + kShadowEnd,
      ContentRow(kOddLead, "Welcome, callers!"),
      ContentRow(kEvenLead, ""),
      kBottomRow,
      kShadeRow,
      kFooter,
  };
  const std::vector<std::string> rows =
      SplitRows(AnsiBulletinBytes(bulletin, false, kLantern, Date()));
  EXPECT_EQ(rows, expected);

  const std::vector<std::size_t> row_bytes = {91, 127, 151, 199, 151, 151, 151, 127, 103, 103};
  ASSERT_EQ(rows.size(), row_bytes.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].size(), row_bytes[i]) << "row " << i + 1;
    EXPECT_EQ(VisibleColumns(rows[i]), 79u) << "row " << i + 1;
  }
}

TEST(AnsiBulletinBytesTest, RowsForEachShapeOfBulletin) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // lines 1, 2, ...
    std::string bbs_name;
    std::size_t rows;
    std::string title_shown;  // what the header row shows of the title label
    std::size_t gap;          // spaces between the labels
  };
  std::vector<std::string> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back("line " + std::to_string(i));
  const std::string lantern = "\xFE\xDD " + kLantern + " \xDE\xFE";
  const std::vector<Case> cases = {
      {"empty bulletin", {}, kLantern, 9, lantern, 10},
      {"one line", {"one"}, kLantern, 10, lantern, 10},
      {"a hundred lines", hundred, kLantern, 109, lantern, 10},
      {"an empty line inside", {"one", "", "three"}, kLantern, 12, lantern, 10},
      {"a 61-character line", {std::string(61, '#')}, kLantern, 10, lantern, 10},
      {"one space left",
       {"one"},
       std::string(33, 'B'),
       10,
       "\xFE\xDD " + std::string(33, 'B') + " \xDE\xFE",
       1},
      {"labels of 49 characters together touch, whole",
       {"one"},
       std::string(34, 'B'),
       10,
       "\xFE\xDD " + std::string(34, 'B') + " \xDE\xFE",
       0},
      {"one more: the name is cut, its decoration kept, one space left",
       {"one"},
       std::string(35, 'B'),
       10,
       "\xFE\xDD " + std::string(33, 'B') + " \xDE\xFE",
       1},
      {"a name of 255 characters is cut in the same way",
       {"one"},
       std::string(255, 'B'),
       10,
       "\xFE\xDD " + std::string(33, 'B') + " \xDE\xFE",
       1},
  };
  for (const auto& c : cases) {
    document::Bulletin bulletin;
    for (std::size_t i = 0; i < c.lines.size(); ++i) bulletin.lines[i] = c.lines[i];
    const std::vector<std::string> rows =
        SplitRows(AnsiBulletinBytes(bulletin, false, c.bbs_name, Date()));
    ASSERT_EQ(rows.size(), c.rows) << c.name;
    // The title in its colours whatever is cut of it; the date label whole.
    EXPECT_EQ(rows[3], kMargin + kHeaderStart + "\x1b[1m\x1b[33;44m" + c.title_shown +
                           "\x1b[0m\x1b[34;46m" + Times(c.gap, ' ') + Date() + kHeaderFinish +
                           kShadowEnd)
        << c.name;
    EXPECT_EQ(VisibleColumns(rows[3]), 79u) << c.name;
    // Line n + 1 is always written, empty, with the lead of its parity.
    for (std::size_t j = 1; j <= c.lines.size() + 1; ++j) {
      const std::string line = j <= c.lines.size() ? c.lines[j - 1] : "";
      EXPECT_EQ(rows[4 + j], ContentRow(j % 2 == 1 ? kOddLead : kEvenLead, line))
          << c.name << " row of line " << j;
      EXPECT_EQ(VisibleColumns(rows[4 + j]), 79u) << c.name << " row of line " << j;
    }
    const std::size_t n = c.lines.size();
    EXPECT_EQ(rows[6 + n], kBottomRow) << c.name;
    EXPECT_EQ(rows[7 + n], kShadeRow) << c.name;
    EXPECT_EQ(rows[8 + n], kFooter) << c.name;
  }
}

TEST(AnsiBulletinBytesTest, ClearScreenStandsInFrontOfRowOneOnly) {
  document::Bulletin bulletin;
  bulletin.Line(1) = "one";
  const std::string plain = AnsiBulletinBytes(bulletin, false, kLantern, Date());
  const std::string cleared = AnsiBulletinBytes(bulletin, true, kLantern, Date());
  EXPECT_EQ(plain.substr(0, kRedBand.size() + 2), kRedBand + "\r\n");
  EXPECT_EQ(cleared, "\x1b[2J" + plain);
  EXPECT_EQ(cleared.find("\x1b[2J", 1), std::string::npos);
}

TEST(WriteAnsiBulletinTest, WritesTheNameAsTypedWithAns) {
  ScratchDir dir;
  document::Bulletin bulletin;
  bulletin.Line(1) = "Welcome, callers!";
  test_support::WriteBytes(dir / "NEWS.ANS", std::string(9000, 'o'));
  WriteAnsiBulletin(dir / "NEWS", bulletin, true, kLantern, kJanuary5th1994);
  EXPECT_EQ(ReadBytes(dir / "NEWS.ANS"), AnsiBulletinBytes(bulletin, true, kLantern, Date()));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ANS"});
}

TEST(WriteAnsiBulletinTest, EachWriterReadsTheClockItself) {
  // Midnight passes between the two files of one Generate.
  ScratchDir dir;
  int reads = 0;
  const os::Clock clock = [&reads] { return os::CalendarDate{1994, 1, 5 + reads++}; };
  WriteAsciiBulletin(dir / "NEWS", document::Bulletin{}, kLantern, clock);
  WriteAnsiBulletin(dir / "NEWS", document::Bulletin{}, false, kLantern, clock);
  EXPECT_NE(ReadBytes(dir / "NEWS.ASC").find("-= January 5, 1994 =-"), std::string::npos);
  EXPECT_NE(ReadBytes(dir / "NEWS.ANS").find(" January 6, 1994 "), std::string::npos);
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace generator
