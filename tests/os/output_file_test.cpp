#include "os/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "os/file_error.h"
#include "support/file_testing.h"
#include "support/scratch_dir.h"

namespace os {
namespace {

using test_support::ErrorOf;
using test_support::InChild;
using test_support::IsSymlink;
using test_support::LockFile;
using test_support::ModeBits;
using test_support::ReadBytes;
using test_support::ScratchDir;
using test_support::TempDirCwd;
using test_support::WriteBytes;
using test_support::WriteWhole;

TEST(OutputFileTest, ANewFileGetsTheUsualModeLessTheUmask) {
  ScratchDir dir;
  const mode_t old_mask = ::umask(027);
  WriteWhole(dir / "NEWS.ANS", "x");
  ::umask(old_mask);
  EXPECT_EQ(ModeBits(dir / "NEWS.ANS"), 0640u);
}

TEST(OutputFileTest, NothingReplacesTheOldFileUntilClose) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.BUL";
  WriteBytes(name, "good");
  {
    OutputFile file = OutputFile::Create(name);
    file.Write("half of a new");
    EXPECT_EQ(ReadBytes(name), "good");
    // Dropped without Close(), as when a later write throws.
  }
  EXPECT_EQ(ReadBytes(name), "good");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.BUL"});
}

TEST(OutputFileTest, CreateErrors) {
  ScratchDir dir;
  WriteBytes(dir / "plain", "file");
  std::filesystem::create_directory(dir / "folder.ASC");
  struct Case {
    const char* name;
    std::string path;
    int expected;
  };
  const std::vector<Case> cases = {
      {"a directory on the path is missing", dir / "missing/NEWS.ASC", 3},
      {"a file used as a directory", dir / "plain/NEWS.ASC", 3},
      {"the name is a directory", dir / "folder.ASC", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { WriteWhole(c.path, "x"); }), c.expected) << c.name;
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder.ASC", "plain"}));
}

TEST(OutputFileTest, ARemovedCurrentDirectoryIsAPathNotFound) {
  TempDirCwd gone;
  std::filesystem::remove(gone.path());
  EXPECT_EQ(ErrorOf([] { WriteWhole("NEWS.BUL", "x"); }), 3);
}

TEST(OutputFileTest, AReadOnlyFileIsRefusedAndLeftAlone) {
  // No write bit for anyone: refused even when the tests run as root, whom
  // the system itself would let write it.
  ScratchDir dir;
  const std::string name = dir / "NEWS.ASC";
  WriteBytes(name, "keep me");
  ASSERT_EQ(::chmod(name.c_str(), 0444), 0);

  EXPECT_EQ(ErrorOf([&] { WriteWhole(name, "lost"); }), 5);
  EXPECT_EQ(ReadBytes(name), "keep me");
  EXPECT_EQ(ModeBits(name), 0444u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ASC"});
}

TEST(OutputFileTest, AFileTheCallerMayNotWriteIsNotReplacedThroughItsDirectory) {
  // Another user's file in a directory open to all: the rename would
  // succeed, but the caller may not write the file, so it is refused.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file as another user";
  ScratchDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string name = dir / "NEWS.ASC";
  WriteBytes(name, "root's");
  ASSERT_EQ(::chmod(name.c_str(), 0644), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
    ::_exit(ErrorOf([&] { WriteWhole(name, "nobody's"); }));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  EXPECT_EQ(ReadBytes(name), "root's");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ASC"});
}

TEST(OutputFileTest, ALinkToAFileStaysALinkAndItsTargetIsReplaced) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "boards");
  const std::string target = dir / "boards/real.ASC";
  WriteBytes(target, "old content");
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
  ASSERT_EQ(::symlink("boards/real.ASC", (dir / "NEWS.ASC").c_str()), 0);
  // A dangling link names the file to create.
  ASSERT_EQ(::symlink("boards/made.ANS", (dir / "NEWS.ANS").c_str()), 0);

  WriteWhole(dir / "NEWS.ASC", "new content");
  WriteWhole(dir / "NEWS.ANS", "made");

  EXPECT_TRUE(IsSymlink(dir / "NEWS.ASC"));
  EXPECT_TRUE(IsSymlink(dir / "NEWS.ANS"));
  EXPECT_EQ(ReadBytes(target), "new content");
  EXPECT_EQ(ModeBits(target), 0604u);
  EXPECT_EQ(ReadBytes(dir / "boards/made.ANS"), "made");
  EXPECT_EQ(ScratchDir::NamesIn(dir / "boards"),
            (std::vector<std::string>{"made.ANS", "real.ASC"}));
}

// A write past the file-size limit (in a child of its own) keeps the disk's
// error number but says what stopped it: the disk is not full.
TEST(OutputFileTest, AFileSizeLimitIsNamedAsSuchWith101) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ASC";
  WriteWhole(name, "earlier");
  const int status = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    try {
      WriteWhole(name, std::string(4096, 'n'));
    } catch (const FileError& e) {
      const bool named = e.code() == 101 && e.OverSizeLimit() && e.text() == kSizeLimitText &&
                         std::string(e.what()) == std::string(kSizeLimitText) + " (write)";
      return named ? 0 : 3;
    }
    return 4;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(name), "earlier");
  // Any other cause keeps the words of its number.
  const FileError full = FileError::FromErrno(ENOSPC, FileOp::kWrite, "x", "x");
  EXPECT_FALSE(full.OverSizeLimit());
  EXPECT_EQ(full.text(), "Disk write error");
}

// A link planted in a sticky directory open to everyone (as /tmp) is
// followed only when it is the user's or the directory owner's, as the
// system's own rule for such directories says; the program applies the rule
// itself, so the system's setting does not matter.
TEST(OutputFileTest, ALinkOfAnotherUserInAStickyDirectoryIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  const auto cases = test_support::LinksInASharedDirectory(1234);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ScratchDir elsewhere;
    const std::string shared = dir / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.dir_mode), 0);
    const std::string target = elsewhere / "target";
    WriteBytes(target, "precious");
    const std::string dangling = elsewhere / "made";
    for (const auto& [link, to] :
         {std::pair{shared + "/NEWS.ASC", target}, std::pair{shared + "/NEWS.ANS", dangling}}) {
      ASSERT_EQ(::symlink(to.c_str(), link.c_str()), 0);
      ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    }
    EXPECT_EQ(ErrorOf([&] { WriteWhole(shared + "/NEWS.ASC", "planted"); }), c.expected);
    EXPECT_EQ(ErrorOf([&] { WriteWhole(shared + "/NEWS.ANS", "planted"); }), c.expected);
    EXPECT_EQ(ReadBytes(target), c.expected == -1 ? "planted" : "precious");
    EXPECT_EQ(std::filesystem::exists(dangling), c.expected == -1);
    EXPECT_TRUE(IsSymlink(shared + "/NEWS.ASC"));
  }
}

TEST(OutputFileTest, ASecondWriterWaitsForTheFirstAndThenGivesUp) {
  for (const bool two_names : {false, true}) {
    SCOPED_TRACE(two_names ? "rewritten in place" : "replaced");
    ScratchDir dir;
    const std::string name = dir / "NEWS.ANS";
    WriteBytes(name, "the first writer's");
    if (two_names) {
      ASSERT_EQ(::link(name.c_str(), (dir / "LINK.ANS").c_str()), 0);
    }

    // Held for a moment (far shorter than the writer's wait): the second
    // writer waits, then writes. Timed from before the holder's moment
    // starts, so the wait measured is never shorter than the moment.
    int held = LockFile(name);
    const auto start = std::chrono::steady_clock::now();
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::close(held);
    });
    EXPECT_EQ(ErrorOf([&] { WriteWhole(name, "the second writer's"); }), -1);
    release.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(ReadBytes(name), "the second writer's");

    // Held for good: refused after a bounded wait, the file untouched.
    held = LockFile(name);
    try {
      WriteWhole(name, "mixed in");
      ADD_FAILURE() << "written through another writer's lock";
    } catch (const os::FileError& error) {
      EXPECT_EQ(error.code(), 5);
      EXPECT_EQ(error.detail(), "another program is writing it");  // not a mere "access denied"
    }
    ::close(held);
    EXPECT_EQ(ReadBytes(name), "the second writer's");
  }
}

}  // namespace
}  // namespace os
