// The .BUL reader on any bytes: what lands, and what it says was left out,
// must follow the reading rules whatever the file holds and wherever its
// read buffer breaks; nothing of the bulletin before stays; and a bulletin
// written and read back comes back unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/bulletin.h"
#include "document/bulletin_file.h"
#include "document/text_encoding.h"
#include "fuzz_support.h"

namespace {

// The reading rules, straight from their statement, on the bytes in memory:
// the bulletin and the bytes of text left out.
struct ByTheRules {
  document::Bulletin bulletin;
  std::uint64_t left_out = 0;
};

bool IsUtf8Text(std::string_view bytes) {
  document::Utf8Scan scan;
  scan.Feed(bytes.substr(0, bytes.find('\x1A')));
  return scan.IsUtf8();
}

ByTheRules ReadByTheRules(std::string_view bytes) {
  const std::string_view text = bytes.substr(0, bytes.find('\x1A'));
  // The lines of the file: CR LF, LF and CR each end one.
  struct FileLine {
    std::size_t start;
    std::string_view chars;
    bool lone_end;  // LF or CR alone, not CR LF
  };
  std::vector<FileLine> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    FileLine line{at, text.substr(at, end - at),
                  end < text.size() && text.compare(end, 2, "\r\n") != 0};
    at = end;
    if (at < text.size()) at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    lines.push_back(line);
  }
  // Each broken after the last space among its first 61 characters, or
  // after the 61st; a lone LF or CR between two lines with text stands for a space.
  std::vector<std::pair<std::size_t, std::string>> pieces;  // start, text
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view rest = lines[i].chars;
    std::size_t start = lines[i].start;
    while (rest.size() > document::kLineWidth) {
      const std::size_t space = rest.substr(0, document::kLineWidth).rfind(' ');
      const std::size_t keep = space == std::string_view::npos ? document::kLineWidth : space + 1;
      pieces.emplace_back(start, std::string(rest.substr(0, keep)));
      rest.remove_prefix(keep);
      start += keep;
    }
    std::string last(rest);
    if (lines[i].lone_end && !last.empty() && last.back() != ' ' &&
        last.size() < document::kLineWidth && i + 1 < lines.size() && !lines[i + 1].chars.empty()) {
      last += ' ';
    }
    pieces.emplace_back(start, std::move(last));
  }
  ByTheRules out;
  for (std::size_t i = 0; i < pieces.size() && i < document::kBulletinLines; ++i) {
    out.bulletin.lines[i] = pieces[i].second;
  }
  if (pieces.size() > document::kBulletinLines) {
    const std::size_t from = pieces[document::kBulletinLines].first;
    const std::size_t last = text.find_last_not_of("\r\n");
    if (last != std::string_view::npos && last >= from) out.left_out = last + 1 - from;
  }
  return out;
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
  const document::BulletinRead outcome = document::ReadBulletinFile(in_path, read);
  // The model reads byte for byte; a UTF-8 text is read as its characters.
  if (!IsUtf8Text(bytes)) {
    const ByTheRules expected = ReadByTheRules(bytes);
    FUZZ_CHECK(read == expected.bulletin);
    FUZZ_CHECK(outcome.left_out == expected.left_out);
    FUZZ_CHECK(outcome.replaced == 0);
  }
  for (const std::string& line : read.lines) FUZZ_CHECK(line.size() <= document::kLineWidth);

  // Written out and read back over itself, the bulletin stays as it is.
  document::WriteBulletinFile(dir + "/out", read);
  const std::string written = fuzz::ReadFile(dir + "/out.BUL");
  FUZZ_CHECK(written == document::BulletinFileBytes(read));
  // Unless its code page 437 bytes happen to form UTF-8.
  if (!IsUtf8Text(written)) {
    document::Bulletin again = read;
    document::ReadBulletinFile(dir + "/out.BUL", again);
    FUZZ_CHECK(again == read);
  }
  return 0;
}
