#include "generator/ascii_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/labels.h"

namespace generator {
namespace {

// The file split at CR LF; fails the test when anything follows the last one.
std::vector<std::string> Rows(const std::string& bytes) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "bytes after the last CR LF: " << bytes.substr(start);
      break;
    }
    rows.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return rows;
}

TEST(AsciiBulletinBytesTest, WorkedExampleIs768BytesInTenRows) {
  document::Bulletin bulletin;
  bulletin.Line(1) = "Welcome, callers!";
  bulletin.Line(2) = "New files are online.";
  const std::string title =
      editor::TitleLabel(editor::LabelStyle::kAscii, "The Lantern Hollow Board");
  const std::string date = editor::DateLabel(editor::LabelStyle::kAscii, [] {
    return ui::CalendarDate{1994, 1, 5};
  });
  const std::string bytes = AsciiBulletinBytes(bulletin, title, date);
  EXPECT_EQ(bytes.size(), 768u);
  const std::vector<std::string> rows = Rows(bytes);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[2], "  :o:   -= The Lantern Hollow Board =-" + std::string(10, ' ') +
                         "-= January 5, 1994 =-   :o:XX");
  EXPECT_EQ(rows[4], "  :o:   Welcome, callers!" + std::string(44, ' ') + "   :o:XX");
}

}  // namespace
}  // namespace generator
