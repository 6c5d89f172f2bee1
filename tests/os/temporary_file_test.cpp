#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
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
using test_support::WriteBytes;
using test_support::WriteWhole;

// A run killed before its rename leaves its temporary file; the next
// replacement in that directory removes it, but leaves one a running writer
// still holds and names that are not of our pattern.
TEST(OutputFileTest, TemporaryFilesOfAKilledRunGoWithTheNextWrite) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.BUL";
  WriteBytes(name, "old");
  const int result = InChild([&] {
    if (!FailSystemCall(SYS_rename, true)) return 77;
    WriteWhole(name, "killed before its rename");
    return 0;
  });
  if (result == 77) GTEST_SKIP() << "system calls cannot be filtered here";
  ASSERT_EQ(result, 128 + SIGSYS);
  std::vector<std::string> names = dir.Names();
  ASSERT_EQ(names.size(), 2u);
  const std::string stale = names[0];
  EXPECT_EQ(stale.rfind(".wren-slate-", 0), 0u) << stale;
  // One being written by a running writer (its lock held here), and two
  // that only look like ours.
  const std::string held = dir / ".wren-slate-0123abcd.tmp";
  WriteBytes(held, "in progress");
  const int held_fd = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(held_fd, F_OFD_SETLK, &lock), 0);
  WriteBytes(dir / ".wren-slate-notours.tmp", "x");
  WriteBytes(dir / ".wren-slate-0123ABCD.tmp", "x");

  WriteWhole(name, "new");
  EXPECT_EQ(ReadBytes(name), "new");
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{".wren-slate-0123ABCD.tmp", ".wren-slate-0123abcd.tmp",
                                      ".wren-slate-notours.tmp", "NEWS.BUL"}));
  ::close(held_fd);
  // Its writer gone, the next write removes it too.
  WriteWhole(name, "newer");
  EXPECT_FALSE(std::filesystem::exists(held));
}

}  // namespace
}  // namespace os
