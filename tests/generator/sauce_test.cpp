#include "generator/sauce.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace generator {
namespace {

std::uint32_t Number(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The record read back field by field at the offsets of SAUCE 00, for the
// fields' edges: an empty file and title, and a title and group longer than
// their fields.
TEST(SauceTest, TheRecordHoldsEachFieldAtItsPlace) {
  const std::string long_title(61, 'T');
  const struct {
    std::string file;
    std::string title;
    std::string group;
    int rows;
    std::string title_field;
    std::string group_field;
  } cases[] = {
      {"", "", "", 9, std::string(35, ' '), std::string(20, ' ')},
      {std::string(70000, 'x'), long_title, std::string(25, 'G'), 109, std::string(35, 'T'),
       std::string(20, 'G')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.size());
    SauceFields fields;
    fields.title = c.title;
    fields.group = c.group;
    fields.date = os::CalendarDate{987, 3, 9};
    fields.rows = c.rows;
    const std::string bytes = WithSauce(c.file, fields);
    ASSERT_EQ(bytes.size(), c.file.size() + 1 + kSauceRecordSize);
    EXPECT_EQ(bytes.substr(0, c.file.size()), c.file);
    EXPECT_EQ(bytes[c.file.size()], '\x1A');  // EOF, before the record
    const std::string record = bytes.substr(c.file.size() + 1);
    EXPECT_EQ(record.substr(0, 5), "SAUCE");  // ID
    EXPECT_EQ(record.substr(5, 2), "00");     // Version
    EXPECT_EQ(record.substr(7, 35), c.title_field);
    EXPECT_EQ(record.substr(42, 20), std::string(20, ' '));  // Author, unused
    EXPECT_EQ(record.substr(62, 20), c.group_field);
    EXPECT_EQ(record.substr(82, 8), "09870309");      // CCYYMMDD
    EXPECT_EQ(Number(record, 90, 4), c.file.size());  // FileSize: no EOF, no record
    EXPECT_EQ(record[94], 1);                         // DataType: Character
    EXPECT_EQ(record[95], 1);                         // FileType: ANSi
    EXPECT_EQ(Number(record, 96, 2), 80u);            // TInfo1: width
    EXPECT_EQ(Number(record, 98, 2), static_cast<std::uint32_t>(c.rows));  // TInfo2: lines
    EXPECT_EQ(Number(record, 100, 2), 0u);                                 // TInfo3
    EXPECT_EQ(Number(record, 102, 2), 0u);                                 // TInfo4
    EXPECT_EQ(record[104], 0);                                             // Comments
    EXPECT_EQ(record[105], 0);                                             // TFlags
    EXPECT_EQ(record.substr(106, 22), std::string("IBM VGA") + std::string(15, '\0'));
  }
}

}  // namespace
}  // namespace generator
