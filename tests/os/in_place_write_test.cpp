#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "os/output_file.h"
#include "support/file_testing.h"
#include "support/scratch_dir.h"

namespace os {
namespace {

using test_support::ErrorOf;
using test_support::FailSystemCall;
using test_support::InChild;
using test_support::InodeOf;
using test_support::ModeBits;
using test_support::ReadBytes;
using test_support::ScratchDir;
using test_support::WriteBytes;
using test_support::WriteWhole;

TEST(OutputFileTest, AFileOfTwoNamesIsRewrittenInPlaceUnderBoth) {
  struct Case {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
  };
  const std::vector<Case> cases = {
      {"longer", "old", std::string(10000, 'n')},
      {"shorter", std::string(10000, 'o'), "new"},
      {"empty", "old", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string name = dir / "NEWS.BUL";
    WriteBytes(name, c.old_bytes);
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    ASSERT_EQ(::link(name.c_str(), (dir / "LINK.BUL").c_str()), 0);
    const ino_t inode = InodeOf(name);
    {
      OutputFile dropped = OutputFile::Create(name);
      dropped.Write(c.new_bytes);
    }
    EXPECT_EQ(ReadBytes(name), c.old_bytes) << "dropped without Close()";

    WriteWhole(name, c.new_bytes);
    EXPECT_EQ(ReadBytes(name), c.new_bytes);
    EXPECT_EQ(ReadBytes(dir / "LINK.BUL"), c.new_bytes);
    EXPECT_EQ(InodeOf(name), inode);
    EXPECT_EQ(ModeBits(name), 0640u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"LINK.BUL", "NEWS.BUL"}));
  }
}

TEST(OutputFileTest, AFileThatIsAMountPointIsRewrittenInPlace) {
  // One file bound over another, as into a container: no rename can replace
  // it (EBUSY), so the bytes go into the file itself.
  if (::geteuid() != 0) GTEST_SKIP() << "binding a file needs root";
  ScratchDir dir;
  const std::string source = dir / "board.BUL";
  const std::string name = dir / "NEWS.BUL";
  WriteBytes(source, "old text");
  WriteBytes(name, "hidden");
  if (::mount(source.c_str(), name.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind a file here: " << std::strerror(errno);
  }
  const int error = ErrorOf([&] { WriteWhole(name, "new text"); });
  const std::string seen = ReadBytes(name);
  ::umount2(name.c_str(), MNT_DETACH);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(seen, "new text");
  EXPECT_EQ(ReadBytes(source), "new text");
  EXPECT_EQ(ReadBytes(name), "hidden");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"NEWS.BUL", "board.BUL"}));
}

TEST(OutputFileTest, AnInPlaceWriteThatFailsPutsTheOldBytesBack) {
  // The space is reserved before the old bytes are touched, so what fails
  // here is a later step: cutting the file to its new length, or the sync.
  struct Case {
    const char* name;
    int failing_call;
    std::string new_bytes;
  };
  const std::string old_bytes(6000, 'o');
  const std::vector<Case> cases = {
      {"ftruncate", SYS_ftruncate, "short"},
      {"fsync", SYS_fsync, std::string(9000, 'n')},
      {"fsync after cutting the file short", SYS_fsync, "short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string name = dir / "NEWS.BUL";
    WriteBytes(name, old_bytes);
    ASSERT_EQ(::link(name.c_str(), (dir / "LINK.BUL").c_str()), 0);
    const int result = InChild([&] {
      if (!FailSystemCall(c.failing_call)) return 77;
      return ErrorOf([&] { WriteWhole(name, c.new_bytes); });
    });
    if (result == 77) GTEST_SKIP() << "system calls cannot be filtered here";
    EXPECT_EQ(result, 101);
    EXPECT_EQ(ReadBytes(name), old_bytes);
    EXPECT_EQ(ReadBytes(dir / "LINK.BUL"), old_bytes);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"LINK.BUL", "NEWS.BUL"}));
  }
}

}  // namespace
}  // namespace os
