#include "os/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "os/device_write.h"
#include "os/file_attributes.h"
#include "os/file_status.h"
#include "os/in_place_write.h"
#include "os/path_names.h"
#include "os/replacing_write.h"
#include "os/temporary_file.h"

namespace os {
namespace {

// How long a writer waits for another one to finish with the same file.
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr const char* kHeldByAnotherWriter = "another program is writing it";
constexpr auto kLockRetry = std::chrono::milliseconds(20);

// Opens the existing regular file `target` and takes the writer's lock on
// it, an exclusive lock of the open file description over the whole file:
// another writer of the same file (another run of the program) holds it
// until its file is complete. Waits for it a bounded time, then refuses with
// 5. Once locked, the file must still be the one under the name (the writer
// before may have replaced it), or the newer one is locked instead. Sets
// `st` to the locked file's status.
int LockExisting(const std::string& target, const std::string& shown, struct stat& st) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    constexpr int kFlags = O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(target.c_str(), O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::open(target.c_str(), O_WRONLY | kFlags);
    if (fd < 0) ThrowFileError(errno, FileOp::kCreate, shown, target);
    const int err = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EACCES);
    if (err != 0) {
      ::close(fd);
      ThrowFileError(err, FileOp::kCreate, shown, target);
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // A file system without such locks is written unlocked.
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0 || errno == EINVAL || errno == ENOLCK) {
      struct stat named {};
      if (::stat(target.c_str(), &named) == 0 && SameFile(named, st)) return fd;
      ::close(fd);  // replaced meanwhile: the new file is the one to lock
    } else {
      const int lock_err = errno;
      ::close(fd);
      if (lock_err != EAGAIN && lock_err != EACCES) {
        ThrowFileError(lock_err, FileOp::kCreate, shown, target);
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      throw FileError(5, FileOp::kCreate, shown, kHeldByAnotherWriter);
    }
    std::this_thread::sleep_for(kLockRetry);
  }
}

// The errors of creating a file that say the directory will take no new
// one, while the file already in it may still be written.
bool DirectoryTakesNoFile(int err) {
  return err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT;
}

}  // namespace

OutputFile OutputFile::Create(const std::string& path) {
  std::string target;
  if (const int err = FollowLinks(path, target); err != 0) {
    ThrowFileError(err, FileOp::kCreate, path);
  }

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) ThrowFileError(errno, FileOp::kCreate, path, target);

  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a FIFO is written where it is, and waited on only while
    // the program is not asked to stop; a directory is refused here.
    // O_NONBLOCK: a FIFO without a reader refuses (ENXIO) instead of waiting
    // for one for ever.
    const int fd =
        ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) ThrowFileError(errno, FileOp::kCreate, path, target);
    return OutputFile(Way::kAsItIs, fd, -1, path, std::string(), std::string());
  }

  // A new file is made under a temporary name and renamed into place, with
  // 0666 less the umask. A replacement clears away the temporary files that
  // a killed run left in its directory.
  std::string temp;
  RemoveStaleTemporaries(target);
  if (!exists) {
    const int fd = CreateTemporary(target, 0666, temp);
    if (fd < 0) ThrowFileError(errno, FileOp::kCreate, path, target);
    return OutputFile(Way::kReplace, fd, -1, path, target, temp);
  }

  // An existing regular file counts as read-only, and is refused with 5
  // without being touched, when no one has write permission on it (none of
  // its write bits is set) or when the system says the caller may not write
  // it (access()). The first rule holds for root too, whom the system would
  // let write anything.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    throw FileError(5, FileOp::kCreate, path);
  }
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    ThrowFileError(errno, FileOp::kCreate, path, target);
  }
  const int lock_fd = LockExisting(target, path, st);
  // A file of one name whose owner, group, extended attributes and
  // permission bits a new file can be given is replaced. One that the
  // directory cannot take a new file beside, that has more than one name
  // (hard links), whose attributes a new file could not be given, or (found
  // only at the rename) that no rename can replace, a mount point, keeps its
  // identity: it is rewritten in place.
  try {
    if (st.st_nlink == 1) {
      // A replacement is private until it takes the old file's bits, so no
      // one reads through it what the old file would not have shown them.
      const int fd = CreateTemporary(target, 0600, temp);
      if (fd >= 0) {
        if (CopyAttributes(fd, lock_fd, st)) {
          return OutputFile(Way::kReplace, fd, lock_fd, path, target, temp);
        }
        ::close(fd);
        ::unlink(temp.c_str());
      } else if (!DirectoryTakesNoFile(errno)) {
        ThrowFileError(errno, FileOp::kCreate, path, target);
      }
    }
    int fd = -1;
    if (const int err = OpenInPlace(target, st, fd); err != 0) {
      ThrowFileError(err, FileOp::kCreate, path, target);
    }
    return OutputFile(Way::kInPlace, fd, lock_fd, path, target, std::string());
  } catch (...) {
    ::close(lock_fd);
    throw;
  }
}

OutputFile::OutputFile(Way way, int fd, int lock_fd, std::string path, std::string target,
                       std::string temp)
    : way_(way), path_(std::move(path)) {
  write_.fd = fd;
  write_.lock_fd = lock_fd;
  write_.target = std::move(target);
  write_.temp = std::move(temp);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : way_(other.way_),
      path_(std::move(other.path_)),
      write_(std::move(other.write_)),
      while_waiting_(std::move(other.while_waiting_)) {
  other.write_.fd = -1;
  other.write_.lock_fd = -1;
  other.write_.temp.clear();
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
  if (write_.fd >= 0) ::close(write_.fd);
  write_.fd = -1;
  if (!write_.temp.empty()) ::unlink(write_.temp.c_str());
  write_.temp.clear();
  Unlock();
}

void OutputFile::Unlock() noexcept {
  if (write_.lock_fd >= 0) ::close(write_.lock_fd);
  write_.lock_fd = -1;
}

void OutputFile::Write(std::string_view bytes) {
  if (write_.fd < 0) throw FileError(6, FileOp::kWrite, path_);
  write_.bytes.append(bytes);
}

void OutputFile::Close() {
  if (write_.fd < 0) throw FileError(6, FileOp::kClose, path_);
  WriteOutcome outcome;
  try {
    switch (way_) {
      case Way::kReplace:
        outcome = WriteReplacing(write_);
        break;
      case Way::kInPlace:
        outcome = WriteInPlace(write_);
        break;
      case Way::kAsItIs:
        outcome = WriteDevice(write_, while_waiting_);
        break;
    }
  } catch (...) {
    Discard();
    throw;
  }
  // A failed way leaves the old content: what it made is discarded here.
  if (outcome.error != 0) {
    Discard();
    ThrowFileError(outcome.error, outcome.step, path_,
                   write_.target.empty() ? path_ : write_.target);
  }
  write_.bytes.clear();
  Unlock();
}

}  // namespace os
