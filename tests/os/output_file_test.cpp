#include "os/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "os/ending_signal.h"
#include "support/scratch_dir.h"

namespace os {
namespace {

using test_support::ModeBits;
using test_support::ReadBytes;
using test_support::ScratchDir;
using test_support::TempDirCwd;
using test_support::WriteBytes;

void WriteWhole(const std::string& path, const std::string& bytes) {
  OutputFile file = OutputFile::Create(path);
  file.Write(bytes);
  file.Close();
}

// The error number of the first FileError that `action` throws, or -1.
template <typename Action>
int ErrorOf(Action action) {
  try {
    action();
  } catch (const FileError& e) {
    return e.code();
  }
  return -1;
}

// The exit status of `body` run in a forked child, or 128 + the signal that
// ended it; an alarm ends a child that would wait for ever.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::alarm(60);  // a hang ends as SIGALRM, far past any real wait
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// In a child: from now on the system call `number` fails with EIO (or, with
// `kill`, ends the process as SIGKILL would). False where system calls
// cannot be filtered.
bool FailSystemCall(int number, bool kill = false) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, kill ? SECCOMP_RET_KILL_PROCESS : SECCOMP_RET_ERRNO | EIO),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool IsSymlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(DosErrorFromErrnoTest, MapsTheSystemsErrors) {
  ScratchDir dir;
  struct Case {
    int err;
    FileOp op;
    std::string path;
    int expected;
  };
  const std::vector<Case> cases = {
      {ENOENT, FileOp::kOpen, dir / "NEWS.BUL", 2},
      {ENOENT, FileOp::kCreate, dir / "missing/NEWS.BUL", 3},
      {ENOTDIR, FileOp::kCreate, "x", 3},
      {EMFILE, FileOp::kOpen, "x", 4},
      {EACCES, FileOp::kCreate, "x", 5},
      {EPERM, FileOp::kCreate, "x", 5},
      {EROFS, FileOp::kCreate, "x", 5},
      {EISDIR, FileOp::kCreate, "x", 5},
      {EBADF, FileOp::kWrite, "x", 6},
      {EIO, FileOp::kRead, "x", 100},
      {ENOSPC, FileOp::kWrite, "x", 101},
      {EDQUOT, FileOp::kClose, "x", 101},
      {EFBIG, FileOp::kWrite, "x", 101},
      {ENXIO, FileOp::kCreate, "x", 5},
      {EIO, FileOp::kClose, "x", 101},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosErrorFromErrno(c.err, c.op, c.path), c.expected)
        << std::strerror(c.err) << " on " << FileOpName(c.op) << " of " << c.path;
  }
}

TEST(OutputFileTest, ReplacesAFileWholeAndKeepsItsPermissionBits) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ASC";
  WriteBytes(name, std::string(3000, 'o'));
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);

  WriteWhole(name, "new");
  EXPECT_EQ(ReadBytes(name), "new");
  EXPECT_EQ(ModeBits(name), 0640u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ASC"});
}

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

TEST(OutputFileTest, TheLongestNameAFileMayHaveIsWrittenAndReplaced) {
  ScratchDir dir;
  const std::string name = dir / (std::string(251, 'N') + ".BUL");  // 255 bytes
  WriteWhole(name, "first");
  WriteWhole(name, "second");
  EXPECT_EQ(ReadBytes(name), "second");
  EXPECT_EQ(dir.Names().size(), 1u);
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

TEST(OutputFileTest, ALinkToAFullDeviceFailsWith101AndStaysALink) {
  struct stat device {};
  if (::stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode)) {
    GTEST_SKIP() << "no /dev/full on this system";
  }
  ScratchDir dir;
  const std::string name = dir / "NEWS.ANS";
  ASSERT_EQ(::symlink("/dev/full", name.c_str()), 0);

  EXPECT_EQ(ErrorOf([&] { WriteWhole(name, "bytes"); }), 101);

  EXPECT_TRUE(IsSymlink(name));
  EXPECT_EQ(std::filesystem::read_symlink(name), "/dev/full");
  struct stat after {};
  ASSERT_EQ(::stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, device.st_rdev);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ANS"});
}

TEST(OutputFileTest, AFifoIsWrittenInPlace) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ASC";
  ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
  const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  WriteWhole(name, "through the pipe");

  char buf[64] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 16);
  EXPECT_EQ(std::string(buf), "through the pipe");
  ::close(reader);
  struct stat st {};
  ASSERT_EQ(::lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ASC"});
}

TEST(OutputFileTest, AFifoWhoseReaderLeftFailsWith101AndTheProgramGoesOn) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ANS";
  ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
  // SIGPIPE would end the child; the write is to fail instead, and the
  // signal not to be left pending.
  EXPECT_EQ(InChild([&] {
              const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
              if (reader < 0) return 99;
              OutputFile file = OutputFile::Create(name);
              ::close(reader);
              file.Write("nobody reads this");
              const int code = ErrorOf([&] { file.Close(); });
              sigset_t pending;
              sigemptyset(&pending);
              ::sigpending(&pending);
              return sigismember(&pending, SIGPIPE) ? 98 : code;
            }),
            101);
}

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

// A tmpfs of a few pages mounted on a scratch directory, where the tests
// may mount one (root with the right to mount).
class SmallDisk {
 public:
  SmallDisk() {
    if (::geteuid() != 0) {
      why_not_ = "mounting a small tmpfs needs root";
    } else if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                       "size=16k,mode=0700") != 0) {
      why_not_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (why_not_.empty()) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  const std::string& why_not() const { return why_not_; }
  const ScratchDir& dir() const { return dir_; }

 private:
  ScratchDir dir_;
  std::string why_not_;
};

TEST(OutputFileTest, AFullDiskFailsWith101AndKeepsTheEarlierFile) {
  SmallDisk disk;
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  const std::string name = disk.dir() / "NEWS.ASC";
  const std::string earlier(5000, 'e');
  WriteWhole(name, earlier);

  EXPECT_EQ(ErrorOf([&] { WriteWhole(name, std::string(64 * 1024, 'n')); }), 101);
  EXPECT_EQ(ReadBytes(name), earlier);
  EXPECT_EQ(disk.dir().Names(), std::vector<std::string>{"NEWS.ASC"});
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
  constexpr uid_t kOther = 1234;
  struct Case {
    const char* name;
    mode_t dir_mode;
    uid_t link_owner;
    int expected;  // -1: written through the link
  };
  const std::vector<Case> cases = {
      {"another's link in a sticky world-writable directory", 01777, kOther, 5},
      {"the user's own link there", 01777, 0, -1},
      {"another's link in a directory that is not sticky", 0777, kOther, -1},
      {"another's link in a sticky directory only its owner writes", 01755, kOther, -1},
  };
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

// An exclusive lock of an open file description on the file, as a second
// writer holds it.
int LockFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) ADD_FAILURE() << "cannot lock " << path;
  return fd;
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

TEST(OutputFileTest, AnAclAndExtendedAttributesAreKept) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ANS";
  WriteBytes(name, "old");
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  if (::setxattr(name.c_str(), "user.board", "night owl", 9, 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
  }
  const std::string quoted = "'" + name + "'";
  if (std::system(("setfacl -m u:daemon:rw " + quoted + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "setfacl cannot set an ACL here";
  }
  const auto acl = [&] {
    std::string text;
    if (std::FILE* p = ::popen(("getfacl -cp " + quoted).c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p) != nullptr) text += buf;
      ::pclose(p);
    }
    return text;
  };
  const std::string acl_before = acl();
  const unsigned mode_before = ModeBits(name);
  ASSERT_NE(acl_before.find("user:daemon:rw-"), std::string::npos) << acl_before;

  WriteWhole(name, "new");
  EXPECT_EQ(ReadBytes(name), "new");
  EXPECT_EQ(acl(), acl_before);
  EXPECT_EQ(ModeBits(name), mode_before);
  char value[32] = {};
  EXPECT_EQ(::getxattr(name.c_str(), "user.board", value, sizeof value), 9);
  EXPECT_STREQ(value, "night owl");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ANS"});
}

TEST(OutputFileTest, AWriteToAFifoThatIsNeverReadEndsWhenTheProgramIsAskedToStop) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ANS";
  ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
  const int result = InChild([&] {
    // A reader that never reads, and a pipe already full.
    const int reader = ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0) return 99;
    const std::string fill(4096, 'f');
    while (::write(reader, fill.data(), fill.size()) > 0) {
    }
    struct sigaction action {};
    action.sa_handler = [](int) { NoteEndingSignal(); };
    ::sigaction(SIGUSR1, &action, nullptr);
    OutputFile file = OutputFile::Create(name);
    file.Write(std::string(70000, 'n'));
    // Asked once the write waits for the reader; a write that did not end
    // would run into the child's alarm.
    const std::string writer = "/proc/self/task/" + std::to_string(::gettid()) + "/syscall";
    std::thread asker([&writer] {
      for (;;) {
        std::ifstream call(writer);
        std::string number;
        if (call >> number && number == "7") break;  // poll(2), waiting to write
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ::kill(::getpid(), SIGUSR1);
    });
    const int code = ErrorOf([&] { file.Close(); });
    asker.join();
    return code;
  });
  EXPECT_EQ(result, 101);
}

// Killed in the middle of a rewrite in place, where the directory takes no
// copy: the copy in the temporary directory holds the old text whole.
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
  constexpr uid_t kOther = 1234;
  struct Case {
    const char* name;
    mode_t dir_mode;
    uid_t link_owner;
    int expected;  // -1: read through the link
  };
  const std::vector<Case> cases = {
      {"another's link in a sticky world-writable directory", 01777, kOther, 5},
      {"the user's own link there", 01777, 0, -1},
      {"another's link in a directory that is not sticky", 0777, kOther, -1},
      {"another's link in a sticky directory only its owner writes", 01755, kOther, -1},
  };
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
