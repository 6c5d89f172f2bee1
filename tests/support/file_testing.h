// For the tests of os/'s files: whole writes, the error number a write
// fails with, a forked child with system calls made to fail, a small disk,
// and another writer's lock.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "os/file_error.h"
#include "os/output_file.h"
#include "support/scratch_dir.h"

namespace test_support {

inline void WriteWhole(const std::string& path, const std::string& bytes) {
  os::OutputFile file = os::OutputFile::Create(path);
  file.Write(bytes);
  file.Close();
}

// The error number of the first FileError that `action` throws, or -1.
template <typename Action>
int ErrorOf(Action action) {
  try {
    action();
  } catch (const os::FileError& e) {
    return e.code();
  }
  return -1;
}

// The exit status of `body` run in a forked child, or 128 + the signal that
// ended it; an alarm ends a child that would wait for ever.
inline int InChild(const std::function<int()>& body) {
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
inline bool FailSystemCall(int number, bool kill = false) {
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

inline ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

inline bool IsSymlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The cases of a link in a directory others may write, for reads and writes
// alike: only a link of another user in a sticky world-writable directory is
// refused (error 5); the others are followed (`expected` -1: no error).
struct LinkInASharedDirectory {
  const char* name;
  mode_t dir_mode;
  uid_t link_owner;
  int expected;
};
inline std::vector<LinkInASharedDirectory> LinksInASharedDirectory(uid_t other) {
  return {
      {"another's link in a sticky world-writable directory", 01777, other, 5},
      {"the user's own link there", 01777, 0, -1},
      {"another's link in a directory that is not sticky", 0777, other, -1},
      {"another's link in a sticky directory only its owner writes", 01755, other, -1},
  };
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

// An exclusive lock of an open file description on the file, as a second
// writer holds it.
inline int LockFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) ADD_FAILURE() << "cannot lock " << path;
  return fd;
}

}  // namespace test_support
