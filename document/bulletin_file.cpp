#include "document/bulletin_file.h"

#include "os/file_io.h"

namespace document {
namespace {

constexpr int kCr = 0x0D;
constexpr int kLf = 0x0A;
constexpr int kEndOfText = 0x1A;

}  // namespace

std::string BulletinFileBytes(const Bulletin& bulletin) {
  std::string out;
  const int count = BulletinLineCount(bulletin);
  for (int number = 1; number <= count; ++number) {
    out += bulletin.Line(number);
    out += "\r\n";
  }
  return out;
}

void WriteBulletinFile(const std::string& base_name, const Bulletin& bulletin) {
  os::OutputFile file = os::OutputFile::Create(base_name + ".BUL");
  file.Write(BulletinFileBytes(bulletin));
  file.Close();
}

int ReadBulletinText(os::InputFile& file, Bulletin& bulletin) {
  // Read into a copy so that a read failing midway leaves the bulletin as it
  // was; the copy replaces it only once the whole text has been read.
  Bulletin read = bulletin;
  int lines_read = 0;
  for (int number = 1; number <= kBulletinLines; ++number) {
    const int first = file.Peek();
    if (first == -1 || first == kEndOfText) break;
    lines_read = number;
    std::string& line = read.Line(number);
    line.clear();
    for (;;) {
      // The bytes past the kept ones, up to the line end, are skipped whole.
      if (line.size() == static_cast<std::size_t>(kLineWidth)) file.SkipUntil(kCr, kEndOfText);
      const int c = file.Peek();
      if (c == -1 || c == kEndOfText) break;
      file.Get();
      if (c == kCr) {
        if (file.Peek() == kLf) file.Get();
        break;
      }
      if (line.size() < static_cast<std::size_t>(kLineWidth)) line += static_cast<char>(c);
    }
  }
  bulletin = read;
  return lines_read;
}

int ReadBulletinFile(const std::string& file_name, Bulletin& bulletin,
                     std::function<void()> between_buffers) {
  os::InputFile file = os::InputFile::Open(file_name);
  file.SetBetweenBuffers(std::move(between_buffers));
  // The close is checked too, and a failure there must not leave a changed
  // bulletin behind either.
  Bulletin read = bulletin;
  const int lines_read = ReadBulletinText(file, read);
  file.Close();
  bulletin = read;
  return lines_read;
}

}  // namespace document
