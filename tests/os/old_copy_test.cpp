#include "os/old_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/file_testing.h"
#include "support/scratch_dir.h"

namespace os {
namespace {

using test_support::FailSystemCall;
using test_support::InChild;
using test_support::ReadBytes;
using test_support::ScratchDir;
using test_support::SmallDisk;
using test_support::TempDirCwd;
using test_support::WriteBytes;
using test_support::WriteWhole;

// The copy that a killed rewrite in place left is listed, kept through
// other files' writes, and removed by the next write of its own file.
TEST(OutputFileTest, AKilledRewritesCopyGoesWithTheFilesNextWrite) {
  TempDirCwd dir;
  ScratchDir spare;
  const char* const was = std::getenv("TMPDIR");
  const std::optional<std::string> saved_tmpdir =
      was ? std::optional<std::string>(was) : std::nullopt;
  ::setenv("TMPDIR", spare.path().c_str(), 1);
  WriteBytes("NEWS.BUL", std::string(5000, 'o'));
  ASSERT_EQ(::link("NEWS.BUL", "LINK.BUL"), 0);  // two names: rewritten in place
  const int result = InChild([&] {
    if (!FailSystemCall(SYS_ftruncate, true)) return 77;
    WriteWhole("NEWS.BUL", "short");
    return 0;
  });
  if (result == 77) GTEST_SKIP() << "system calls cannot be filtered here";
  ASSERT_EQ(result, 128 + SIGSYS);
  WriteBytes(".OTHER.BUL.0123abcd.old", "another file's");
  WriteBytes(spare / "wren-slate-NEWS.BUL.0123abcd.old", "in the temporary directory");
  std::vector<std::string> copies = OldCopiesLeft();
  std::sort(copies.begin(), copies.end());
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].rfind(".NEWS.BUL.", 0), 0u) << copies[0];
  EXPECT_EQ(copies[1], ".OTHER.BUL.0123abcd.old");
  EXPECT_EQ(copies[2], spare / "wren-slate-NEWS.BUL.0123abcd.old");

  WriteWhole("OTHER.BUL", "other");
  EXPECT_EQ(OldCopiesLeft().size(), 3u);
  WriteWhole("NEWS.BUL", "new");
  copies = OldCopiesLeft();
  std::sort(copies.begin(), copies.end());
  // Only the one beside its file goes: a name in the temporary directory
  // does not tell which directory's NEWS.BUL it copied.
  EXPECT_EQ(copies, (std::vector<std::string>{".OTHER.BUL.0123abcd.old",
                                              spare / "wren-slate-NEWS.BUL.0123abcd.old"}));
  if (saved_tmpdir) {
    ::setenv("TMPDIR", saved_tmpdir->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

// Killed in the middle of a rewrite in place, where the directory takes no
// copy: the copy in the temporary directory holds the old text whole.
TEST(OutputFileTest, KilledMidRewriteTheOldTextIsWholeInTheCopy) {
  ScratchDir spare;  // the temporary directory
  const std::string old_bytes(5000, 'o');
  const auto run = [&](const std::string& dir, const std::string& tmpdir) {
    const std::string name = dir + "/NEWS.BUL";
    const int result = InChild([&] {
      ::setenv("TMPDIR", tmpdir.c_str(), 1);
      if (!FailSystemCall(SYS_ftruncate, true)) return 77;
      WriteWhole(name, "short");
      return 0;
    });
    if (result == 77) GTEST_SKIP() << "system calls cannot be filtered here";
    EXPECT_EQ(result, 128 + SIGSYS);
  };
  {
    SCOPED_TRACE("beside the file");
    ScratchDir dir;
    WriteBytes(dir / "NEWS.BUL", old_bytes);
    ASSERT_EQ(::link((dir / "NEWS.BUL").c_str(), (dir / "LINK.BUL").c_str()), 0);
    run(dir.path(), spare.path());
    const std::vector<std::string> names = dir.Names();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].rfind(".NEWS.BUL.", 0), 0u) << names[0];
    EXPECT_EQ(ReadBytes(dir / names[0]), old_bytes);
  }
  SmallDisk disk;
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  SCOPED_TRACE("in the temporary directory: the file's own is full");
  const std::string name = disk.dir() / "NEWS.BUL";
  WriteBytes(name, old_bytes);
  ASSERT_EQ(::link(name.c_str(), (disk.dir() / "LINK.BUL").c_str()), 0);
  {  // as much as fits
    const int fill = ::open((disk.dir() / "FILL").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fill, 0);
    const std::string block(512, 'f');
    while (::write(fill, block.data(), block.size()) > 0) {
    }
    ::close(fill);
  }
  run(disk.dir().path(), spare.path());
  const std::vector<std::string> names = spare.Names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("wren-slate-NEWS.BUL.", 0), 0u) << names[0];
  EXPECT_EQ(ReadBytes(spare / names[0]), old_bytes);
}

}  // namespace
}  // namespace os
