#include "os/old_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "os/path_names.h"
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

// $TMPDIR, set for one test.
class TemporaryDirectoryIs {
 public:
  explicit TemporaryDirectoryIs(const std::string& dir) {
    if (const char* was = std::getenv("TMPDIR")) saved_ = was;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  TemporaryDirectoryIs(const TemporaryDirectoryIs&) = delete;
  TemporaryDirectoryIs& operator=(const TemporaryDirectoryIs&) = delete;
  ~TemporaryDirectoryIs() {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};

// A directory of a board's files that, once filled, takes no new file: a
// small disk made full, as root (whom permissions do not stop), otherwise
// one made read-only.
class BoardDir {
 public:
  explicit BoardDir(bool takes_files) : takes_files_(takes_files) {
    if (!takes_files && ::geteuid() == 0) disk_.emplace();
  }
  BoardDir(const BoardDir&) = delete;
  BoardDir& operator=(const BoardDir&) = delete;
  ~BoardDir() {
    if (read_only_) ::chmod(path().c_str(), 0700);
  }

  const std::string& path() const { return disk_ ? disk_->dir().path() : plain_.path(); }
  std::string operator/(const std::string& name) const { return path() + "/" + name; }
  std::string why_not() const { return disk_ ? disk_->why_not() : std::string(); }

  void Fill() {
    if (takes_files_) return;
    if (!disk_) {
      read_only_ = ::chmod(path().c_str(), 0500) == 0;
      return;
    }
    const int fill = ::open((*this / "FILL").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fill, 0);
    const std::string block(512, 'f');
    while (::write(fill, block.data(), block.size()) > 0) {
    }
    ::close(fill);
  }

 private:
  bool takes_files_;
  ScratchDir plain_;
  std::optional<SmallDisk> disk_;
  bool read_only_ = false;
};

// The copy that a killed rewrite in place left, beside its file or in the
// temporary directory, is listed at start and removed by the next write of
// its own file, never by that of another directory's file of the same name.
TEST(OutputFileTest, AKilledRewritesCopyGoesWithTheFilesNextWrite) {
  const struct {
    const char* where;
    std::string base;
    bool room;  // whether the directory takes a new file
  } cases[] = {
      {"beside the file", "NEWS.BUL", true},
      {"in the temporary directory", "NEWS.BUL", false},
      // The hash does not fit beside so long a name, in either place.
      {"in the temporary directory, a long name", std::string(230, 'L'), false},
      {"beside the file, a name too long for a copy's", std::string(250, 'L'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ScratchDir spare;
    BoardDir mine(c.room);
    BoardDir other(c.room);
    const TemporaryDirectoryIs tmpdir(spare.path());
    if (!mine.why_not().empty()) GTEST_SKIP() << mine.why_not();
    // Names an earlier version gave, which do not say whose they are.
    WriteBytes(spare / "wren-slate-NEWS.BUL.0123abcd.old", "an earlier version's");
    WriteBytes(spare / ".wren-slate.0123abcd.old", "an earlier version's, for a long name");
    WriteBytes(mine / ".OTHER.BUL.0123abcd.old", "another file's");
    const std::string mine_old(5000, 'm');
    const std::string other_old(5000, 'o');
    for (BoardDir* dir : {&mine, &other}) {
      WriteBytes(*dir / c.base, dir == &mine ? mine_old : other_old);
      // Two names: rewritten in place.
      ASSERT_EQ(::link((*dir / c.base).c_str(), (*dir / "LINK.BUL").c_str()), 0);
      dir->Fill();
      const int result = InChild([&] {
        if (!FailSystemCall(SYS_ftruncate, true)) return 77;
        WriteWhole(*dir / c.base, "short");
        return 0;
      });
      if (result == 77) GTEST_SKIP() << "system calls cannot be filtered here";
      ASSERT_EQ(result, 128 + SIGSYS);
    }
    // The copies, by full name, in the three directories.
    const auto copies = [&] {
      std::vector<std::string> found;
      for (const std::string& dir : {mine.path(), other.path(), spare.path()}) {
        for (const std::string& name : ScratchDir::NamesIn(dir)) {
          if (name.ends_with(".old")) found.push_back(dir + "/" + name);
        }
      }
      std::sort(found.begin(), found.end());
      return found;
    };
    const std::vector<std::string> left = copies();
    ASSERT_EQ(left.size(), 5u);
    const auto copy_of = [&](const std::string& old_bytes) {
      const auto it = std::find_if(left.begin(), left.end(),
                                   [&](const std::string& p) { return ReadBytes(p) == old_bytes; });
      return it == left.end() ? std::string() : *it;
    };
    const std::string mine_copy = copy_of(mine_old);
    const std::string other_copy = copy_of(other_old);
    ASSERT_FALSE(mine_copy.empty());
    ASSERT_FALSE(other_copy.empty());
    EXPECT_EQ(DirectoryOf(mine_copy), (c.room ? mine.path() : spare.path()) + "/") << mine_copy;

    {  // listed at start in my directory: mine beside it, all in the temporary one
      const std::filesystem::path was = std::filesystem::current_path();
      std::filesystem::current_path(mine.path());
      std::vector<std::string> listed = OldCopiesLeft();
      std::filesystem::current_path(was);
      for (std::string& name : listed) {
        if (name.front() != '/') name = mine / name;
      }
      std::sort(listed.begin(), listed.end());
      std::vector<std::string> expected = left;
      std::erase_if(expected,
                    [&](const std::string& p) { return p.starts_with(other.path() + "/"); });
      EXPECT_EQ(listed, expected);
    }

    WriteWhole(other / c.base, "other's new");
    std::vector<std::string> expected = left;
    std::erase(expected, other_copy);
    EXPECT_EQ(copies(), expected);
    WriteWhole(mine / c.base, "new");
    std::erase(expected, mine_copy);
    EXPECT_EQ(copies(), expected);
    EXPECT_EQ(ReadBytes(mine / c.base), "new");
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
