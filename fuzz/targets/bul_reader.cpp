// The .BUL reader on any bytes: what lands must follow the reading rules
// whatever the file holds and wherever its read buffer breaks, the lines
// below the last one read keep what they held, and a bulletin written and
// read back comes back unchanged.
#include <cstdint>
#include <string>
#include <string_view>

#include "document/bulletin.h"
#include "document/bulletin_file.h"
#include "fuzz_support.h"

namespace {

// The reading rules, straight from their statement, on the bytes in memory.
document::Bulletin ReadByTheRules(std::string_view bytes, document::Bulletin bulletin) {
  std::size_t at = 0;
  for (int number = 1; number <= document::kBulletinLines; ++number) {
    if (at == bytes.size() || bytes[at] == '\x1A') break;
    std::string line;
    while (at < bytes.size() && bytes[at] != '\x1A') {
      const char c = bytes[at++];
      if (c == '\r') {
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        break;
      }
      if (line.size() < document::kLineWidth) line += c;
    }
    bulletin.Line(number) = line;
  }
  return bulletin;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  // What the bulletin held before: every line, or every third, marked with
  // its number, so that lines wrongly overwritten or kept show.
  document::Bulletin before;
  const int pattern = input.Below(3);
  for (int number = 1; number <= document::kBulletinLines; ++number) {
    if (pattern == 1 || (pattern == 2 && number % 3 == 0)) {
      before.Line(number) = "old line " + std::to_string(number);
    }
  }
  // A run of the input repeated, so that long lines and files longer than
  // the reader's buffer come up without huge inputs.
  // From once to 4096 times: the reader's buffer is 128 KiB.
  const int repeat = 1 << input.Below(13);
  const std::string_view unit = input.Rest();
  std::string bytes;
  for (int i = 0; i < repeat; ++i) bytes += unit;

  const std::string& dir = fuzz::ScratchDir::Path();
  const std::string in_path = dir + "/in.txt";
  fuzz::WriteFile(in_path, bytes);
  document::Bulletin read = before;
  document::ReadBulletinFile(in_path, read);
  FUZZ_CHECK(read == ReadByTheRules(bytes, before));
  for (const std::string& line : read.lines) FUZZ_CHECK(line.size() <= document::kLineWidth);

  // Written out and read back over itself, the bulletin stays as it is.
  document::WriteBulletinFile(dir + "/out", read);
  const std::string written = fuzz::ReadFile(dir + "/out.BUL");
  FUZZ_CHECK(written == document::BulletinFileBytes(read));
  document::Bulletin again = read;
  document::ReadBulletinFile(dir + "/out.BUL", again);
  FUZZ_CHECK(again == read);
  return 0;
}
