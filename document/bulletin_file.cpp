#include "document/bulletin_file.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "document/text_encoding.h"
#include "os/input_file.h"
#include "os/output_file.h"

namespace document {
namespace {

constexpr int kCr = 0x0D;
constexpr int kLf = 0x0A;
constexpr int kEndOfText = 0x1A;
constexpr auto kWidth = static_cast<std::size_t>(kLineWidth);

bool EndsText(int c) { return c == -1 || c == kEndOfText; }
bool EndsLine(int c) { return c == kCr || c == kLf; }

// Consumes the rest of the text a buffer at a time and returns its length up
// to its last byte that is not a line end; `carried` bytes of text that did
// not fit stand before it.
std::uint64_t SkipRest(os::InputFile& file, std::uint64_t carried) {
  std::uint64_t seen = carried;
  std::uint64_t text_end = carried;
  for (std::string_view chunk = file.Buffered(); !chunk.empty(); chunk = file.Buffered()) {
    const std::size_t stop = chunk.find(static_cast<char>(kEndOfText));
    const std::string_view text = chunk.substr(0, stop);
    const std::size_t last = text.find_last_not_of("\r\n");
    if (last != std::string_view::npos) text_end = seen + last + 1;
    seen += text.size();
    file.Consume(text.size());
    if (stop != std::string_view::npos) break;
  }
  return text_end;
}

}  // namespace

std::string BulletinFileBytes(const Bulletin& bulletin) {
  std::string out;
  BulletinFileBytes(bulletin, out);
  return out;
}

void BulletinFileBytes(const Bulletin& bulletin, std::string& out) {
  const int count = LastTextLine(bulletin);
  std::size_t size = 0;
  for (int number = 1; number <= count; ++number) size += bulletin.Line(number).size() + 2;
  // Sized once, then each line copied in place.
  out.resize(size);
  char* at = out.data();
  for (int number = 1; number <= count; ++number) {
    const std::string& line = bulletin.Line(number);
    line.copy(at, line.size());
    at += line.size();
    *at++ = '\r';
    *at++ = '\n';
  }
}

void WriteBulletinFile(const std::string& base_name, const Bulletin& bulletin,
                       const os::WaitObserver& while_waiting) {
  os::OutputFile file = os::OutputFile::Create(base_name + ".BUL");
  if (while_waiting) file.SetWhileWaiting([&] { while_waiting(file.path()); });
  file.Write(BulletinFileBytes(bulletin));
  file.Close();
}

BulletinRead ReadBulletinText(os::InputFile& file, Bulletin& bulletin, bool utf8) {
  // Read into a cleared bulletin, which replaces the given one only once the
  // whole text has been read: a read failing midway leaves it as it was.
  Bulletin read;
  TextReader text(file, utf8);
  // Where each character of the line being read began in the file, and
  // whether it is a '?' for a character that code page 437 lacks: what a
  // line cut at line 100 leaves out is told in the file's bytes, and only
  // the '?' kept are counted.
  struct Origin {
    std::uint64_t start;
    bool replaced;
  };
  std::vector<Origin> origins;
  int number = 0;
  while (number < kBulletinLines && !EndsText(text.Peek())) {
    // One line of the file: one bulletin line, or more when it is long.
    std::string* line = &read.Line(++number);
    origins.clear();
    bool lone_end = false;
    for (int c = text.Peek(); !EndsText(c); c = text.Peek()) {
      const std::uint64_t start = text.Offset();
      const std::uint64_t replaced_before = text.Replaced();
      text.Get();
      if (EndsLine(c)) {
        // CR LF is the program's own line end; a CR or an LF alone is the
        // line end of a hand-written text.
        lone_end = !(c == kCr && text.Peek() == kLf);
        if (!lone_end) text.Get();
        break;
      }
      line->push_back(static_cast<char>(c));
      origins.push_back({start, text.Replaced() != replaced_before});
      if (line->size() > kWidth) {
        const std::size_t keep = SplitPoint(*line);
        std::string rest = line->substr(keep);
        line->resize(keep);
        const auto cut = origins.begin() + static_cast<std::ptrdiff_t>(keep);
        if (number == kBulletinLines) {
          const auto replaced_out =
              std::count_if(cut, origins.end(), [](const Origin& o) { return o.replaced; });
          const std::uint64_t left_out = SkipRest(file, text.Offset() - cut->start);
          bulletin = read;
          return {left_out, text.Replaced() - static_cast<std::uint64_t>(replaced_out)};
        }
        origins.erase(origins.begin(), cut);
        line = &read.Line(++number);
        *line = std::move(rest);
      }
    }
    if (lone_end && !line->empty() && line->back() != ' ' && line->size() < kWidth) {
      const int next = text.Peek();
      if (!EndsText(next) && !EndsLine(next)) line->push_back(' ');
    }
  }
  const std::uint64_t left_out = number == kBulletinLines ? SkipRest(file, text.DropPeeked()) : 0;
  bulletin = read;
  return {left_out, text.Replaced()};
}

BulletinRead ReadBulletinFile(const std::string& file_name, Bulletin& bulletin,
                              std::function<void()> between_buffers) {
  os::InputFile file = os::InputFile::Open(file_name);
  file.SetBetweenBuffers(std::move(between_buffers));
  const bool utf8 = TextIsUtf8(file);
  // The close is checked too, and a failure there must not leave a changed
  // bulletin behind either.
  Bulletin read;
  const BulletinRead outcome = ReadBulletinText(file, read, utf8);
  file.Close();
  bulletin = read;
  return outcome;
}

}  // namespace document
