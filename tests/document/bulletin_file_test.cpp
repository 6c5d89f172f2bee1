#include "document/bulletin_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "os/file_io.h"
#include "support/scratch_dir.h"

namespace document {
namespace {

using test_support::ReadBytes;
using test_support::ScratchDir;
using test_support::WriteBytes;

// A bulletin whose lines 1, 2, ... hold `lines`; the rest empty.
Bulletin BulletinOf(const std::vector<std::string>& lines) {
  Bulletin bulletin;
  for (std::size_t i = 0; i < lines.size(); ++i) bulletin.lines[i] = lines[i];
  return bulletin;
}

// Lines 1 to 100 hold "old 1" ... "old 100", to show what a read replaces.
Bulletin FullOldBulletin() {
  Bulletin bulletin;
  for (int number = 1; number <= kBulletinLines; ++number) {
    bulletin.Line(number) = "old " + std::to_string(number);
  }
  return bulletin;
}

TEST(BulletinFileBytesTest, UsedLinesEachFollowedByCrLf) {
  struct Case {
    const char* name;
    Bulletin bulletin;
    std::string expected;
  };
  Bulletin below_run = BulletinOf({"top"});
  below_run.Line(23) = "below the run";
  const std::string full_line(61, 'W');
  const std::vector<Case> cases = {
      {"cleared gives 0 bytes", Bulletin{}, ""},
      {"the 18-byte example", BulletinOf({"Hello", "", "World  "}), "Hello\r\n\r\nWorld  \r\n"},
      {"text below 21 empty lines is not written", below_run, "top\r\n"},
      {"61 characters as they stand", BulletinOf({full_line}), full_line + "\r\n"},
      {"bytes are not translated", BulletinOf({"\xB3\x01\x7F"}), "\xB3\x01\x7F\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(BulletinFileBytes(c.bulletin), c.expected) << c.name;
  EXPECT_EQ(BulletinFileBytes(BulletinOf({"Hello", "", "World  "})).size(), 18u);
}

TEST(WriteBulletinFileTest, AppendsBulAndReplacesTheWholeFile) {
  ScratchDir dir;
  WriteBytes(dir / "news.BUL", std::string(5000, 'x'));
  WriteBulletinFile(dir / "news", BulletinOf({"Hello", "", "World  "}));
  EXPECT_EQ(ReadBytes(dir / "news.BUL"), "Hello\r\n\r\nWorld  \r\n");

  WriteBulletinFile(dir / "a.txt", Bulletin{});
  EXPECT_EQ(ReadBytes(dir / "a.txt.BUL"), "");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt.BUL", "news.BUL"}));
}

TEST(ReadBulletinFileTest, ReadingRules) {
  struct Case {
    const char* name;
    std::string bytes;
    // The lines expected afterwards from line 1 on; lines past these must
    // still hold what FullOldBulletin put there.
    std::vector<std::string> lines;
  };
  std::string hundred_twenty;
  for (int i = 1; i <= 120; ++i) hundred_twenty += "file " + std::to_string(i) + "\r\n";
  std::vector<std::string> first_hundred;
  for (int i = 1; i <= 100; ++i) first_hundred.push_back("file " + std::to_string(i));
  const std::string seventy = std::string(61, 'a') + std::string(9, 'b');

  const std::vector<Case> cases = {
      {"empty file stores nothing", "", {}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"LF alone is an ordinary character", "one\ntwo\n", {"one\ntwo\n"}},
      {"LF-only file longer than a line keeps its first 61 bytes",
       std::string(40, 'x') + "\n" + std::string(40, 'y') + "\n",
       {std::string(40, 'x') + "\n" + std::string(20, 'y')}},
      {"only one LF after a CR belongs to it", "a\r\n\nb", {"a", "\nb"}},
      {"no line end at the end of the file", "one\r\ntwo", {"one", "two"}},
      {"a lone line end is one empty line", "\r\n", {""}},
      {"CR CR gives two empty lines", "\r\r", {"", ""}},
      {"0x1A mid-line ends the text",
       "1\r\n2\r\n3\r\n4\r\nfi\x1Ave\r\n6\r\n",
       {"1", "2", "3", "4", "fi"}},
      {"0x1A at a line start ends the text there",
       "1\r\n\x1A"
       "2\r\n",
       {"1"}},
      {"70 characters: the first 61 kept, the rest skipped",
       seventy + "\r\nnext\r\n",
       {std::string(61, 'a'), "next"}},
      {"a line longer than the read buffer: skipped up to its CR",
       std::string(200000, 'l') + "\r\nnext\r\n",
       {std::string(61, 'l'), "next"}},
      {"0x1A in the skipped part of a line ends the text",
       std::string(100, 'l') + "\x1A" + "\r\nnext\r\n",
       {std::string(61, 'l')}},
      {"61 characters stored whole", std::string(61, 'c') + "\r\n", {std::string(61, 'c')}},
      {"120 lines fill lines 1 to 100", hundred_twenty, first_hundred},
      {"3 lines replace lines 1 to 3 only", "x\r\ny\r\nz\r\n", {"x", "y", "z"}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    WriteBytes(dir / "in.txt", c.bytes);
    Bulletin bulletin = FullOldBulletin();
    const int lines_read = ReadBulletinFile(dir / "in.txt", bulletin);
    Bulletin expected = FullOldBulletin();
    for (std::size_t i = 0; i < c.lines.size(); ++i) expected.lines[i] = c.lines[i];
    EXPECT_EQ(bulletin, expected) << c.name;
    EXPECT_EQ(lines_read, static_cast<int>(c.lines.size())) << c.name;
  }
}

TEST(ReadBulletinFileTest, WriteThenReadGivesTheSameLines) {
  ScratchDir dir;
  Bulletin written = BulletinOf({"  leading", "", "trailing   ", std::string(61, 'q'), "",
                                 "\xDA\xC4\xBF high bytes", "last"});
  WriteBulletinFile(dir / "ROUND", written);
  Bulletin read;
  read.Line(50) = "kept";
  ReadBulletinFile(dir / "ROUND.BUL", read);
  Bulletin expected = written;
  expected.Line(50) = "kept";
  EXPECT_EQ(read, expected);
}

TEST(ReadBulletinFileTest, AFailedReadLeavesTheBulletinUntouched) {
  const Bulletin before = FullOldBulletin();
  {
    // A missing file fails at the open.
    ScratchDir dir;
    Bulletin bulletin = before;
    try {
      ReadBulletinFile(dir / "missing.BUL", bulletin);
      FAIL() << "no error";
    } catch (const os::FileError& e) {
      EXPECT_EQ(e.code(), 2);
    }
    EXPECT_EQ(bulletin, before);
  }
  {
    // A pipe that runs dry without being closed fails after two full lines
    // and part of a third have been read.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    const std::string bytes = "new 1\r\nnew 2\r\nnew";
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    os::InputFile file = os::InputFile::Adopt(fds[0], "pipe");
    Bulletin bulletin = before;
    try {
      ReadBulletinText(file, bulletin);
      FAIL() << "no error";
    } catch (const os::FileError& e) {
      EXPECT_EQ(e.code(), 100);
      EXPECT_EQ(e.op(), os::FileOp::kRead);
    }
    EXPECT_EQ(bulletin, before);
    ::close(fds[1]);
  }
}

long MaxResidentKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ReadBulletinFileTest, AHugeFileWithoutLineEndsIsReadInConstantMemory) {
  // 64 MiB of zero bytes and no CR: one line, of which 61 bytes are kept.
  // Reading it whole into memory would raise the peak by that much.
  constexpr off_t kSize = off_t{64} << 20;
  ScratchDir dir;
  const std::string name = dir / "huge.txt";
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, kSize), 0);
  ::close(fd);

  const long peak_before = MaxResidentKilobytes();
  Bulletin bulletin = FullOldBulletin();
  ReadBulletinFile(name, bulletin);
  EXPECT_LT(MaxResidentKilobytes() - peak_before, 16 * 1024);

  Bulletin expected = FullOldBulletin();
  expected.Line(1) = std::string(61, '\0');
  EXPECT_EQ(bulletin, expected);
}

}  // namespace
}  // namespace document
