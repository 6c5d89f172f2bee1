#include "os/in_place_write.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "os/descriptor.h"
#include "os/file_status.h"
#include "os/old_copy.h"

namespace os {
namespace {

// Makes sure that `size` bytes can be written from the start of the file
// without running out of room: the blocks are allocated now (the file's
// length does not change), or where the file system cannot do that, its free
// space is counted. The file-size limit is checked too, since writing past
// it would fail halfway. Returns 0 or an errno.
int ReserveSpace(int fd, const struct stat& st, std::size_t size) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      size > limit.rlim_cur) {
    return EFBIG;
  }
  if (size == 0) return 0;
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  const auto held = static_cast<std::uintmax_t>(st.st_blocks) * 512u;
  if (size <= held) return 0;
  struct statvfs vfs {};
  if (::fstatvfs(fd, &vfs) != 0) return 0;  // nothing to count with: the writes will tell
  const std::uintmax_t free_blocks = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
  return size - held > free_blocks * vfs.f_frsize ? ENOSPC : 0;
}

}  // namespace

int OpenInPlace(const std::string& target, const struct stat& locked, int& fd) {
  fd = ::open(target.c_str(), O_RDWR | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st {};
  int err = ::fstat(fd, &st) != 0 ? errno : (SameFile(st, locked) ? 0 : EACCES);
  if (err == 0) err = ClearNonBlocking(fd);
  if (err != 0) {
    ::close(fd);
    fd = -1;
  }
  return err;
}

// The space for the new bytes is reserved first, so that a full disk or a
// file-size limit fails before the old bytes are touched.
WriteOutcome WriteInPlace(PendingWrite& write) {
  struct stat st {};
  if (::fstat(write.fd, &st) != 0) return {errno, FileOp::kWrite};
  if (const int err = ReserveSpace(write.fd, st, write.bytes.size()); err != 0) {
    return {err, FileOp::kWrite};
  }
  // Before the old bytes are touched, a complete copy of them is on the
  // disk: killed at any moment, the file holds the old or the new bytes, or
  // the copy holds the old ones. No copy, no rewrite.
  std::string copy;
  if (const int err = WriteOldCopy(write.fd, write.target, copy); err != 0) {
    return {err, FileOp::kWrite};
  }
  // From here on the old bytes are being overwritten: a failure puts them
  // back, and reports the error that made it necessary. Should even that
  // fail, the copy stays. The copy is removed once the new bytes, or the old
  // ones put back, are synced.
  const auto put_back = [&](int err, FileOp step) {
    if (PutBackOldCopy(copy, write.fd, st.st_size) == 0) ::unlink(copy.c_str());
    return WriteOutcome{err, step};
  };
  if (const int err = WriteAll(write.fd, write.bytes, 0); err != 0) {
    return put_back(err, FileOp::kWrite);
  }
  if (write.bytes.size() < static_cast<std::size_t>(st.st_size) &&
      ::ftruncate(write.fd, static_cast<off_t>(write.bytes.size())) != 0) {
    return put_back(errno, FileOp::kWrite);
  }
  if (::fsync(write.fd) != 0) return put_back(errno, FileOp::kClose);
  ::unlink(copy.c_str());
  RemoveOldCopies(write.target);
  if (::close(std::exchange(write.fd, -1)) != 0) return {errno, FileOp::kClose};
  return {};
}

}  // namespace os
