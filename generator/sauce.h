// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// A SAUCE record (version 00), which renderers and galleries read at the end
// of an ANSI file: the end-of-file byte 0x1A, then 128 bytes: "SAUCE", "00",
// Title (35), Author (20) and Group (20) padded with blanks, Date
// "CCYYMMDD", FileSize (4 bytes, low first: the file's bytes before the
// 0x1A), DataType 1 (character), FileType 1 (ANSi), TInfo1 the width in
// columns, TInfo2 the rows, TInfo3 and TInfo4 0, Comments 0, TFlags (0: the
// file blinks nowhere and leaves letter spacing and aspect to the viewer)
// and TInfoS the font, "IBM VGA" padded with zero bytes.
#pragma once

#include <string>
#include <string_view>

#include "os/clock.h"

namespace generator {

inline constexpr std::size_t kSauceRecordSize = 128;

struct SauceFields {
  std::string_view title;  // cut at 35 bytes
  std::string_view group;  // cut at 20 bytes
  os::CalendarDate date;
  int width = 80;
  int rows = 0;
};

// `file` followed by 0x1A and its SAUCE record.
std::string WithSauce(std::string file, const SauceFields& fields);

}  // namespace generator
