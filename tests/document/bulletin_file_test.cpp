#include "document/bulletin_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "os/file_error.h"
#include "os/input_file.h"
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
  std::string twenty_one_empty;
  for (int i = 0; i < 21; ++i) twenty_one_empty += "\r\n";
  const std::vector<Case> cases = {
      {"cleared gives 0 bytes", Bulletin{}, ""},
      {"the 18-byte example", BulletinOf({"Hello", "", "World  "}), "Hello\r\n\r\nWorld  \r\n"},
      {"text below 21 empty lines is written too", below_run,
       "top\r\n" + twenty_one_empty + "below the run\r\n"},
      {"61 characters as they stand", BulletinOf({full_line}), full_line + "\r\n"},
      {"bytes are not translated", BulletinOf({"\xB3\x01\x7F"}), "\xB3\x01\x7F\r\n"},
  };
  std::string reused = "the bytes of an earlier bulletin\r\n";
  for (const auto& c : cases) {
    EXPECT_EQ(BulletinFileBytes(c.bulletin), c.expected) << c.name;
    BulletinFileBytes(c.bulletin, reused);  // over the bytes of the case before
    EXPECT_EQ(reused, c.expected) << c.name;
  }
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
    // The lines expected from line 1 on; every line past these is empty,
    // whatever the bulletin held before.
    std::vector<std::string> lines;
    std::uint64_t left_out = 0;
  };
  std::string hundred_twenty;
  for (int i = 1; i <= 120; ++i) hundred_twenty += "file " + std::to_string(i) + "\r\n";
  std::vector<std::string> first_hundred;
  for (int i = 1; i <= 100; ++i) first_hundred.push_back("file " + std::to_string(i));
  // "file 101" to "file 120", each but the last followed by CR LF.
  const std::uint64_t past_hundred = 20 * 8 + 19 * 2;
  std::string hundred;
  for (int i = 1; i <= 100; ++i) hundred += "file " + std::to_string(i) + "\r\n";
  const std::string a50(50, 'a');
  const std::string b20(20, 'b');
  const std::vector<std::string> hundred_full(100, std::string(61, 'l'));
  std::vector<std::string> ninety_nine(first_hundred.begin(), first_hundred.end() - 1);
  std::vector<std::string> ninety_nine_then_long = ninety_nine;
  ninety_nine_then_long.push_back(std::string(61, 'x'));

  const std::vector<Case> cases = {
      {"empty file gives an empty bulletin", "", {}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone ends a line, and stands between words", "one\rtwo\r", {"one ", "two"}},
      {"CR alone: no space before an empty line or after a space",
       "a\r\rb \rc",
       {"a", "", "b ", "c"}},
      {"LF alone ends a line, and stands between words", "one\ntwo\n", {"one ", "two"}},
      {"a paragraph hard-wrapped in vim",
       "walked down\nfor bread\n\nNext one\n",
       {"walked down ", "for bread", "", "Next one"}},
      {"no space added after a line that ends in one, or before an empty line",
       "ends in a space \nnext\n\n\nlast",
       {"ends in a space ", "next", "", "", "last"}},
      {"no room for the space on a line of 61",
       std::string(61, 'f') + "\nnext",
       {std::string(61, 'f'), "next"}},
      {"mixed line ends; CR LF lines as they stand",
       "crlf\r\nlf\ncr\rend",
       {"crlf", "lf ", "cr ", "end"}},
      {"an LF after a CR LF ends an empty line", "a\r\n\nb", {"a", "", "b"}},
      {"LF then CR: two line ends", "a\n\rb", {"a", "", "b"}},
      {"no line end at the end of the file", "one\r\ntwo", {"one", "two"}},
      {"a lone line end is one empty line", "\r\n", {""}},
      {"CR CR gives two empty lines", "\r\r", {"", ""}},
      {"LF LF gives two empty lines", "\n\n", {"", ""}},
      {"0x1A mid-line ends the text",
       "1\r\n2\r\n3\r\n4\r\nfi\x1Ave\r\n6\r\n",
       {"1", "2", "3", "4", "fi"}},
      {"0x1A at a line start ends the text there",
       "1\r\n\x1A"
       "2\r\n",
       {"1"}},
      {"a long line goes on after its last space that fits",
       a50 + " " + b20 + " cc\r\nnext\r\n",
       {a50 + " ", b20 + " cc", "next"}},
      {"a long line without a space breaks after 61",
       std::string(130, 'x') + "\r\nnext\r\n",
       {std::string(61, 'x'), std::string(61, 'x'), std::string(8, 'x'), "next"}},
      {"a space as the 61st character stays on the line",
       std::string(60, 'a') + " bbb\n",
       {std::string(60, 'a') + " ", "bbb"}},
      {"a long LF line gets its space on its last part",
       a50 + " " + b20 + "\nnext",
       {a50 + " ", b20 + " ", "next"}},
      {"0x1A inside a long line ends the text",
       std::string(100, 'l') + "\x1A" + "\r\nnext\r\n",
       {std::string(61, 'l'), std::string(39, 'l')}},
      {"61 characters stored whole", std::string(61, 'c') + "\r\n", {std::string(61, 'c')}},
      {"120 lines: lines 1 to 100, the rest told", hundred_twenty, first_hundred, past_hundred},
      {"only line ends past line 100 leave nothing out", hundred + "\r\n\n\r", first_hundred},
      {"blanks past line 100 are text", hundred + "   \r\n", first_hundred, 3},
      {"a long line 100 leaves its end out",
       hundred.substr(0, hundred.find("file 100")) + std::string(70, 'x') + "\r\n",
       ninety_nine_then_long, 9},
      {"a line longer than the read buffer fills the bulletin",
       std::string(200000, 'l') + "\r\nnext\r\n", hundred_full, 200000 - 6100 + 2 + 4},
      {"0x1A ends what is left out too", std::string(6200, 'l') + "\x1A" + "more", hundred_full,
       100},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    WriteBytes(dir / "in.txt", c.bytes);
    Bulletin bulletin = FullOldBulletin();
    const BulletinRead read = ReadBulletinFile(dir / "in.txt", bulletin);
    EXPECT_EQ(bulletin, BulletinOf(c.lines)) << c.name;
    EXPECT_EQ(read.left_out, c.left_out) << c.name;
    EXPECT_EQ(read.replaced, 0u) << c.name;
  }
}

TEST(ReadBulletinFileTest, AUtf8TextIsReadAsItsCharactersInCodePage437) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    std::uint64_t replaced = 0;
    std::uint64_t left_out = 0;
  };
  std::string ninety_nine;
  for (int i = 1; i <= 99; ++i) ninety_nine += "file " + std::to_string(i) + "\r\n";
  std::vector<std::string> ninety_nine_lines;
  for (int i = 1; i <= 99; ++i) ninety_nine_lines.push_back("file " + std::to_string(i));
  std::vector<std::string> then_x = ninety_nine_lines;
  then_x.push_back(std::string(61, 'x'));
  std::string e_acute_61;
  for (int i = 0; i < 61; ++i) e_acute_61 += "\xC3\xA9";
  // A sequence across the read buffer's end (128 KiB), in the text left out
  // below line 100; the line ends of lines 2 to 100 are read.
  const std::string across = "caf\xC3\xA9\r\n" + std::string(131071 - 7, '\n');
  const std::uint64_t across_left_out = across.size() - 7 - 99;

  const std::vector<Case> cases = {
      {"letters of code page 437",
       "Caf\xC3\xA9 \xC3\x91"
       "and\xC3\xBA \xC2\xBD\n\xE2\x94\x80",
       {"Caf\x82 \xA5"
        "and\xA3 \xAB ",
        "\xC4"}},
      {"characters that code page 437 lacks are '?', and counted",
       "5\xE2\x82\xAC \xE4\xB8\xAD?\r\n",
       {"5? ??"},
       2},
      {"the glyphs of control codes are '?', never a line end or 0x1A",
       "\xE2\x99\xAA\xE2\x86\x92\xE2\x97\x99 \xC3\xA9",
       {"??? \x82"},
       3},
      {"a byte order mark at the start is left out", "\xEF\xBB\xBFhi \xC3\xA9", {"hi \x82"}},
      {"61 two-byte characters fill one line",
       e_acute_61 + "\nnext",
       {std::string(61, '\x82'), "next"}},
      {"only the text before 0x1A decides", "caf\xC3\xA9\x1A\xFF", {"caf\x82"}},
      {"left out in bytes of the file; '?' counted only where kept",
       ninety_nine + std::string(61, 'x') + "\xE2\x82\xAC\xE2\x82\xAC\r\n\xC3\xA9", then_x, 0,
       3 + 3 + 2 + 2},
      {"a sequence across two buffers", across + "\xC3\xA9", {"caf\x82"}, 0, across_left_out + 2},
      // Read byte for byte.
      {"code page 437", "\x82t\x82 \xB3\xC4\r\n", {"\x82t\x82 \xB3\xC4"}},
      {"one byte that is not UTF-8", "caf\xC3\xA9 \xFF", {"caf\xC3\xA9 \xFF"}},
      {"one byte that is not UTF-8 past the first buffer",
       across + "\xFF",
       {"caf\xC3\xA9"},
       0,
       across_left_out + 1},
      {"an overlong form", "\xC3\xA9\xC0\xAF", {"\xC3\xA9\xC0\xAF"}},
      {"a surrogate", "\xC3\xA9\xED\xA0\x80", {"\xC3\xA9\xED\xA0\x80"}},
      {"past U+10FFFF", "\xC3\xA9\xF4\x90\x80\x80", {"\xC3\xA9\xF4\x90\x80\x80"}},
      {"a sequence cut short at the end", "\xC3\xA9\xE2\x82", {"\xC3\xA9\xE2\x82"}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    WriteBytes(dir / "in.txt", c.bytes);
    Bulletin bulletin = FullOldBulletin();
    const BulletinRead read = ReadBulletinFile(dir / "in.txt", bulletin);
    EXPECT_EQ(bulletin, BulletinOf(c.lines)) << c.name;
    EXPECT_EQ(read.replaced, c.replaced) << c.name;
    EXPECT_EQ(read.left_out, c.left_out) << c.name;
  }
}

TEST(ReadBulletinFileTest, WriteThenReadGivesTheSameLines) {
  Bulletin far_apart = BulletinOf({"line 1"});
  far_apart.Line(100) = "line 100, below 98 empty lines";
  const Bulletin cases[] = {
      BulletinOf({"  leading", "", "trailing   ", std::string(61, 'q'), "",
                  "\xDA\xC4\xBF high bytes", "last"}),
      far_apart,
  };
  for (const Bulletin& written : cases) {
    ScratchDir dir;
    WriteBulletinFile(dir / "ROUND", written);
    Bulletin read = FullOldBulletin();
    EXPECT_EQ(ReadBulletinFile(dir / "ROUND.BUL", read).left_out, 0u);
    EXPECT_EQ(read, written);
  }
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
  // 64 MiB of zero bytes and no line end: one line, of which 100 lines of
  // 61 bytes are kept.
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
  EXPECT_EQ(ReadBulletinFile(name, bulletin).left_out, static_cast<std::uint64_t>(kSize) - 6100);
  EXPECT_LT(MaxResidentKilobytes() - peak_before, 16 * 1024);

  Bulletin expected;
  for (std::string& line : expected.lines) line = std::string(61, '\0');
  EXPECT_EQ(bulletin, expected);
}

}  // namespace
}  // namespace document
