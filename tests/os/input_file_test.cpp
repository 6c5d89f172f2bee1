#include "os/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/file_testing.h"
#include "support/scratch_dir.h"

namespace os {
namespace {

using test_support::ErrorOf;
using test_support::ScratchDir;
using test_support::WriteBytes;

TEST(InputFileTest, OpenErrors) {
  ScratchDir dir;
  EXPECT_EQ(ErrorOf([&] { InputFile::Open(dir / "NEWS.BUL"); }), 2);
  EXPECT_EQ(ErrorOf([&] { InputFile::Open(dir / "missing/NEWS.BUL"); }), 3);
  EXPECT_EQ(ErrorOf([&] { InputFile::Open(dir.path()); }), 5);
}

// Reads follow links by the writes' rule: another user's link in a sticky
// world-writable directory is refused, also at the end of a chain of the
// user's own links.
TEST(InputFileTest, ALinkOfAnotherUserInAStickyDirectoryIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  const auto cases = test_support::LinksInASharedDirectory(1234);
  const auto read = [](const std::string& path) {
    InputFile file = InputFile::Open(path);
    std::string bytes;
    for (int c = file.Get(); c != -1; c = file.Get()) bytes.push_back(static_cast<char>(c));
    return bytes;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string shared = dir / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.dir_mode), 0);
    WriteBytes(dir / "secret", "secret");
    const std::string link = shared + "/NEWS.BUL";
    ASSERT_EQ(::symlink((dir / "secret").c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    // The user's own link elsewhere, to the link in the shared directory.
    ASSERT_EQ(::symlink(link.c_str(), (dir / "MINE.BUL").c_str()), 0);
    for (const std::string& name : {link, dir / "MINE.BUL"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(ErrorOf([&] { read(name); }), c.expected);
      if (c.expected == -1) {
        EXPECT_EQ(read(name), "secret");
      }
    }
  }
}

TEST(InputFileTest, GetAndPeekAcrossBufferRefills) {
  ScratchDir dir;
  std::string bytes;
  // Two buffers' worth and some: the reads break twice.
  for (int i = 0; i < 2 * 128 * 1024 + 7; ++i) bytes += static_cast<char>(i * 7);
  WriteBytes(dir / "in", bytes);
  InputFile file = InputFile::Open(dir / "in");
  std::string read;
  for (;;) {
    const int peeked = file.Peek();
    const int got = file.Get();
    ASSERT_EQ(peeked, got);
    if (got == -1) break;
    read += static_cast<char>(got);
  }
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(file.Get(), -1);
  file.Close();
}

TEST(InputFileTest, AFileThatGrowsAfterItIsOpenedIsReadToItsNewEnd) {
  // Opened at a few bytes, which a buffer of one page holds; then it grows
  // past a page and past the largest buffer, and every byte is still read.
  for (const std::size_t grown : {std::size_t{5000}, std::size_t{300000}}) {
    SCOPED_TRACE(grown);
    ScratchDir dir;
    WriteBytes(dir / "in", "Board\r\n");
    InputFile file = InputFile::Open(dir / "in");
    std::string more;
    for (std::size_t i = 0; i < grown; ++i) more += static_cast<char>('a' + i % 26);
    WriteBytes(dir / "in", "Board\r\n" + more);
    std::string read;
    for (int got = file.Get(); got != -1; got = file.Get()) read += static_cast<char>(got);
    EXPECT_EQ(read, "Board\r\n" + more);
    file.Close();
  }
}

TEST(InputFileTest, SkipUntilStopsBeforeTheFirstStopByteOrAtTheEnd) {
  constexpr std::size_t kBuffer = 128 * 1024;  // where the reads break
  struct Case {
    const char* name;
    std::string bytes;
    std::string left;  // what Get() reads after the skip
  };
  const std::vector<Case> cases = {
      {"a stop byte next: nothing skipped", "\rabc", "\rabc"},
      {"the other stop byte", "abc\x1A\rdef", "\x1A\rdef"},
      {"the first of the two", "abc\r\x1A", "\r\x1A"},
      {"no stop byte: to the end", std::string(300000, 'x'), ""},
      {"the last byte of a read", std::string(kBuffer - 1, 'x') + "\rz", "\rz"},
      {"the first byte of the next read", std::string(kBuffer, 'x') + "\rz", "\rz"},
      {"the other stop a read later than the first would be",
       std::string(kBuffer + 5, 'x') + "\x1A" + std::string(10, 'y') + "\r",
       "\x1A" + std::string(10, 'y') + "\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteBytes(dir / "in", c.bytes);
    InputFile file = InputFile::Open(dir / "in");
    file.SkipUntil('\r', 0x1A);
    std::string left;
    for (int got = file.Get(); got != -1; got = file.Get()) left += static_cast<char>(got);
    EXPECT_EQ(left, c.left);
    file.Close();
  }
}

}  // namespace
}  // namespace os
