#include "os/replacing_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "os/descriptor.h"
#include "os/in_place_write.h"
#include "os/old_copy.h"

namespace os {

WriteOutcome WriteReplacing(PendingWrite& write) {
  if (const int err = WriteAll(write.fd, write.bytes, 0); err != 0) return {err, FileOp::kWrite};
  if (::fsync(write.fd) != 0) return {errno, FileOp::kClose};
  // The temporary file's lock holds until it is renamed: a second
  // descriptor of it outlives the checked close.
  struct KeepLock {
    int fd;
    ~KeepLock() {
      if (fd >= 0) ::close(fd);
    }
  } keep{::dup(write.fd)};
  if (::close(std::exchange(write.fd, -1)) != 0) return {errno, FileOp::kClose};
  if (::rename(write.temp.c_str(), write.target.c_str()) != 0) {
    const int err = errno;
    // A file that is a mount point (one file bound into a container), or a
    // rename the system refuses after all: the file itself takes the bytes.
    struct stat st {};
    if ((err != EBUSY && err != EPERM && err != EACCES) || write.lock_fd < 0 ||
        ::fstat(write.lock_fd, &st) != 0) {
      return {err, FileOp::kClose};
    }
    ::unlink(write.temp.c_str());
    write.temp.clear();
    if (const int open_err = OpenInPlace(write.target, st, write.fd); open_err != 0) {
      return {open_err, FileOp::kCreate};
    }
    return WriteInPlace(write);
  }
  write.temp.clear();
  SyncDirectory(write.target);
  // A replacement of an existing file supersedes any copy of its old content.
  if (write.lock_fd >= 0) RemoveOldCopies(write.target);
  return {};
}

}  // namespace os
