#include "os/file_io.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

#include "os/directory_listing.h"

namespace os {
namespace {

// True when the directory part of `path` exists (the current directory for
// a bare name), so ENOENT means the file alone is missing.
bool ParentExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  return IsDirectory(slash == 0 ? "/" : path.substr(0, slash));
}

// Clears O_NONBLOCK, with which a file that is not known to be regular is
// opened so that the open itself cannot wait. Returns 0 or an errno.
int ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) return errno;
  return 0;
}

}  // namespace

int WriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                 : ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    if (offset >= 0) offset += n;
  }
  return 0;
}

FileError::FileError(int code, FileOp op, std::string path)
    : std::runtime_error(DosErrorText(code) + " (" + FileOpName(op) + ")"),
      code_(code),
      op_(op),
      path_(std::move(path)) {}

std::string FileError::Address() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0001:%04X", 0x0010 * (static_cast<int>(op_) + 1));
  return buf;
}

int DosErrorFromErrno(int err, FileOp op, const std::string& path) {
  switch (err) {
    case ENOENT:
      return ParentExists(path) ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EINVAL:
      return (op == FileOp::kCreate || op == FileOp::kOpen) ? 3 : (op == FileOp::kRead ? 100 : 101);
    case ENXIO:  // a FIFO without a reader, a device that is not there
      return (op == FileOp::kCreate || op == FileOp::kOpen) ? 5 : 101;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file-size limit (SIGXFSZ being ignored)
      return 101;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    default:
      return op == FileOp::kRead || op == FileOp::kOpen ? 100 : 101;
  }
}

void ThrowFileError(int err, FileOp op, const std::string& path) {
  throw FileError(DosErrorFromErrno(err, op, path), op, path);
}

std::string DosErrorText(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Path not found";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 6:
      return "Invalid file handle";
    case 100:
      return "Disk read error";
    case 101:
      return "Disk write error";
    default:
      return "File error";
  }
}

std::string FileOpName(FileOp op) {
  switch (op) {
    case FileOp::kCreate:
      return "create";
    case FileOp::kOpen:
      return "open";
    case FileOp::kRead:
      return "read";
    case FileOp::kWrite:
      return "write";
    case FileOp::kClose:
      return "close";
  }
  return "use";
}

std::string RuntimeErrorLine(const FileError& error) {
  return "Runtime error " + std::to_string(error.code()) + " at " + error.Address() + ".";
}

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0;
}

std::optional<std::uint64_t> RegularFileSize(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

// ---- OutputFile

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kTempAttempts = 100;

[[noreturn]] void Throw(int err, FileOp op, const std::string& shown, const std::string& probed) {
  throw FileError(DosErrorFromErrno(err, op, probed), op, shown);
}

// Everything up to and including the last slash; empty for a bare name.
std::string DirectoryPrefix(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links from `path` to the first name that is not one; that
// name may not exist yet (a dangling link names the file to create). Returns 0
// or an errno.
int FollowLinks(const std::string& path, std::string& resolved) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      resolved = current;
      return 0;
    }
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), buf, sizeof buf);
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= sizeof buf) return ENAMETOOLONG;
    const std::string link(buf, static_cast<std::size_t>(n));
    current = link.front() == '/' ? link : DirectoryPrefix(current) + link;
  }
  return ELOOP;
}

// A fresh hidden file beside `target`, created with `mode` less the umask:
// its descriptor, or -1 with errno set.
int CreateTemporary(const std::string& target, mode_t mode, std::string& temp) {
  std::random_device rng;
  const std::string stem = DirectoryPrefix(target) + "." + BaseName(target) + ".tmp";
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", rng());
    temp = stem + suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The errors of creating a file that say the directory will take no new
// one, while the file already in it may still be written.
bool DirectoryTakesNoFile(int err) {
  return err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT;
}

// Gives the new file the owner, the group and the permission bits of the one
// it replaces; false when the system does not allow it. Owner and group go in
// one call: a file that kept only its group would still have lost its owner.
bool CopyAttributes(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The first `size` bytes of the file. Returns 0 or an errno.
int ReadPrefix(int fd, std::size_t size, std::string& bytes) {
  bytes.assign(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) {  // shorter than it was a moment ago
      bytes.resize(done);
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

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

// Opens the existing regular file `target` to be rewritten in place.
int OpenInPlace(const std::string& target, const std::string& shown) {
  const int fd = ::open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Throw(errno, FileOp::kCreate, shown, target);
  struct stat st {};
  int err = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EACCES);
  if (err == 0) err = ClearNonBlocking(fd);
  if (err != 0) {
    ::close(fd);
    Throw(err, FileOp::kCreate, shown, target);
  }
  return fd;
}

// Makes the rename itself durable. A directory that cannot be synced does
// not make the file's content wrong, so this never fails the write.
void SyncDirectory(const std::string& target) {
  const std::string prefix = DirectoryPrefix(target);
  const std::string dir = prefix.empty() ? "." : prefix;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// SIGPIPE held back while a FIFO or socket is written, so that a reader
// going away is a failed write (EPIPE) and not the end of the program.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
  ~PipeSignalHeld() {
    if (!was_pending_) {
      // The SIGPIPE of our own write, if there was one, is taken away.
      const timespec now{};
      while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool was_pending_ = false;
};

}  // namespace

OutputFile OutputFile::Create(const std::string& path) {
  std::string target;
  if (const int err = FollowLinks(path, target); err != 0) Throw(err, FileOp::kCreate, path, path);

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) Throw(errno, FileOp::kCreate, path, target);

  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a FIFO is written where it is; a directory is refused here.
    // O_NONBLOCK: a FIFO without a reader refuses (ENXIO) instead of waiting
    // for one for ever.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) Throw(errno, FileOp::kCreate, path, path);
    if (const int err = ClearNonBlocking(fd); err != 0) {
      ::close(fd);
      Throw(err, FileOp::kCreate, path, path);
    }
    return OutputFile(Way::kAsItIs, fd, path, std::string(), std::string());
  }

  std::string temp;
  if (!exists) {
    const int fd = CreateTemporary(target, 0666, temp);
    if (fd < 0) Throw(errno, FileOp::kCreate, path, target);
    return OutputFile(Way::kReplace, fd, path, target, temp);
  }

  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    throw FileError(5, FileOp::kCreate, path);
  }
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    Throw(errno, FileOp::kCreate, path, target);
  }
  if (st.st_nlink == 1) {
    // A replacement is private until it takes the old file's bits, so no one
    // reads through it what the old file would not have shown them.
    const int fd = CreateTemporary(target, 0600, temp);
    if (fd >= 0) {
      if (CopyAttributes(fd, st)) return OutputFile(Way::kReplace, fd, path, target, temp);
      ::close(fd);
      ::unlink(temp.c_str());
    } else if (!DirectoryTakesNoFile(errno)) {
      Throw(errno, FileOp::kCreate, path, target);
    }
  }
  return OutputFile(Way::kInPlace, OpenInPlace(target, path), path, target, std::string());
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : way_(other.way_),
      fd_(other.fd_),
      path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      bytes_(std::move(other.bytes_)) {
  other.fd_ = -1;
  other.temp_.clear();
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw FileError(6, FileOp::kWrite, path_);
  bytes_.append(bytes);
}

void OutputFile::Close() {
  if (fd_ < 0) throw FileError(6, FileOp::kClose, path_);
  switch (way_) {
    case Way::kReplace:
      CloseReplacing();
      break;
    case Way::kInPlace:
      CloseInPlace();
      break;
    case Way::kAsItIs:
      CloseAsItIs();
      break;
  }
  bytes_.clear();
}

void OutputFile::CloseReplacing() {
  if (const int err = WriteAll(fd_, bytes_, 0); err != 0) {
    Discard();
    Throw(err, FileOp::kWrite, path_, path_);
  }
  if (::fsync(fd_) != 0) {
    const int err = errno;
    Discard();
    Throw(err, FileOp::kClose, path_, path_);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    Discard();
    Throw(err, FileOp::kClose, path_, target_);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    Discard();
    // A file that is a mount point (one file bound into a container), or a
    // rename the system refuses after all: the file itself takes the bytes.
    if (err != EBUSY && err != EPERM && err != EACCES) Throw(err, FileOp::kClose, path_, target_);
    way_ = Way::kInPlace;
    fd_ = OpenInPlace(target_, path_);
    CloseInPlace();
    return;
  }
  temp_.clear();
  SyncDirectory(target_);
}

void OutputFile::CloseInPlace() {
  const auto fail = [this](int err, FileOp op) {
    Discard();
    Throw(err, op, path_, target_);
  };
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail(errno, FileOp::kWrite);
  if (const int err = ReserveSpace(fd_, st, bytes_.size()); err != 0) fail(err, FileOp::kWrite);
  const auto old_size = static_cast<std::size_t>(st.st_size);
  // All of the old bytes: those the new ones cover, and those beyond them,
  // which cutting the file to a shorter length drops.
  std::string old_bytes;
  if (const int err = ReadPrefix(fd_, old_size, old_bytes); err != 0) {
    fail(err, FileOp::kRead);
  }
  // From here on the old bytes are being overwritten: a failure puts them
  // back, as far as the file lets it, and reports the error that made it
  // necessary.
  const auto put_back = [&](int err, FileOp op) {
    WriteAll(fd_, old_bytes, 0);
    if (::ftruncate(fd_, static_cast<off_t>(old_size)) != 0) {
      // Nothing more can be done for the file; the error below says what failed.
    }
    ::fsync(fd_);
    fail(err, op);
  };
  if (const int err = WriteAll(fd_, bytes_, 0); err != 0) put_back(err, FileOp::kWrite);
  if (bytes_.size() < old_size && ::ftruncate(fd_, static_cast<off_t>(bytes_.size())) != 0) {
    put_back(errno, FileOp::kWrite);
  }
  if (::fsync(fd_) != 0) put_back(errno, FileOp::kClose);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Throw(errno, FileOp::kClose, path_, target_);
}

void OutputFile::CloseAsItIs() {
  int err = 0;
  {
    const PipeSignalHeld held;
    err = WriteAll(fd_, bytes_, -1);
  }
  if (err != 0) {
    Discard();
    Throw(err, FileOp::kWrite, path_, path_);
  }
  // A device or FIFO that cannot be synced is not an error.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
    err = errno;
    Discard();
    Throw(err, FileOp::kClose, path_, path_);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Throw(errno, FileOp::kClose, path_, path_);
}

// ---- InputFile

InputFile InputFile::Open(const std::string& path) {
  // Only a regular file is read. A directory is no text; a device or a pipe
  // may never end (/dev/zero) or never open (a FIFO without a writer: hence
  // O_NONBLOCK until the check), and the program would hang for good with
  // the operator's text in it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) ThrowFileError(errno, FileOp::kOpen, path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(5, FileOp::kOpen, path);
  }
  if (const int err = ClearNonBlocking(fd); err != 0) {
    ::close(fd);
    ThrowFileError(err, FileOp::kOpen, path);
  }
  return InputFile(fd, path);
}

InputFile InputFile::Adopt(int fd, std::string path) { return InputFile(fd, std::move(path)); }

InputFile::InputFile(int fd, std::string path)
    : fd_(fd),
      path_(std::move(path)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)) {}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      pos_(other.pos_),
      len_(other.len_),
      eof_(other.eof_),
      between_(std::move(other.between_)) {
  other.fd_ = -1;
  other.pos_ = other.len_ = 0;
  other.eof_ = true;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Fill() {
  if (eof_) return false;
  if (fd_ < 0) throw FileError(6, FileOp::kRead, path_);
  if (between_) between_();
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.get(), kBufferSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, FileOp::kRead, path_);
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    return true;
  }
}

void InputFile::SkipUntil(std::uint8_t stop, std::uint8_t other_stop) {
  while (pos_ < len_ || Fill()) {
    const std::uint8_t* const begin = buffer_.get() + pos_;
    const std::size_t size = len_ - pos_;
    // The first `stop`, then the first `other_stop` before it: two passes
    // of memchr over the buffer at most.
    const void* const first = std::memchr(begin, stop, size);
    const std::size_t before =
        first == nullptr
            ? size
            : static_cast<std::size_t>(static_cast<const std::uint8_t*>(first) - begin);
    if (const void* const other = std::memchr(begin, other_stop, before)) {
      pos_ += static_cast<std::size_t>(static_cast<const std::uint8_t*>(other) - begin);
      return;
    }
    pos_ += before;
    if (first != nullptr) return;
  }
}

void InputFile::Close() {
  if (fd_ < 0) throw FileError(6, FileOp::kClose, path_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ThrowFileError(errno, FileOp::kClose, path_);
}

}  // namespace os
