#include "os/durable_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "os/descriptor.h"

namespace os {
namespace {

// An exclusive lock of the whole file on `fd`'s open file description.
int Lock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

int OpenDirectory(const std::string& directory) {
  return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

std::string DurableCopyTemporaryName(const std::string& name) { return "." + name + ".tmp"; }

DurableCopy::DurableCopy(std::string directory, std::string name)
    : directory_(std::move(directory)),
      name_(std::move(name)),
      dir_fd_(OpenDirectory(directory_)) {}

std::optional<DurableCopy> DurableCopy::Adopt(const std::string& directory,
                                              const std::string& name) {
  DurableCopy copy(directory, name);
  if (copy.dir_fd_ < 0) return std::nullopt;
  const int fd = ::openat(copy.dir_fd_, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || Lock(fd) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  copy.fd_ = fd;
  return copy;
}

DurableCopy::DurableCopy(DurableCopy&& other) noexcept
    : directory_(std::move(other.directory_)),
      name_(std::move(other.name_)),
      dir_fd_(std::exchange(other.dir_fd_, -1)),
      fd_(std::exchange(other.fd_, -1)) {}

DurableCopy& DurableCopy::operator=(DurableCopy&& other) noexcept {
  if (this != &other) {
    Release();
    if (dir_fd_ >= 0) ::close(dir_fd_);
    directory_ = std::move(other.directory_);
    name_ = std::move(other.name_);
    dir_fd_ = std::exchange(other.dir_fd_, -1);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DurableCopy::~DurableCopy() {
  Release();
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

std::string DurableCopy::path() const {
  return directory_.empty() || directory_.back() == '/' ? directory_ + name_
                                                        : directory_ + "/" + name_;
}

void DurableCopy::Release() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int DurableCopy::Replace(std::string_view bytes) {
  if (dir_fd_ < 0) {
    dir_fd_ = OpenDirectory(directory_);
    if (dir_fd_ < 0) return errno;
  }
  const std::string temp = DurableCopyTemporaryName(name_);
  // One left by a kill of this instance's own copy (an adopted one): the
  // name is derived from ours, which no one else holds.
  ::unlinkat(dir_fd_, temp.c_str(), 0);
  const int fd =
      ::openat(dir_fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int err = Lock(fd);
  if (err == 0) err = WriteAll(fd, bytes);
  if (err == 0 && ::fdatasync(fd) != 0 && errno != EINVAL) err = errno;
  if (err == 0 && ::renameat(dir_fd_, temp.c_str(), dir_fd_, name_.c_str()) != 0) err = errno;
  if (err != 0) {
    ::close(fd);
    ::unlinkat(dir_fd_, temp.c_str(), 0);
    return err;
  }
  // The rename is durable once the directory is; a file system that cannot
  // sync a directory (EINVAL) has nothing to sync.
  if (::fsync(dir_fd_) != 0 && errno != EINVAL) err = errno;
  Release();
  fd_ = fd;
  return err;
}

void DurableCopy::Remove() noexcept {
  if (dir_fd_ >= 0) {
    ::unlinkat(dir_fd_, name_.c_str(), 0);
    ::unlinkat(dir_fd_, DurableCopyTemporaryName(name_).c_str(), 0);
  }
  Release();
}

bool HeldByAnInstance(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace os
