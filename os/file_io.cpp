#include "os/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

namespace os {
namespace {

// True when the directory part of `path` exists (the current directory for
// a bare name), so ENOENT means the file alone is missing.
bool ParentExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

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

// A fresh hidden file beside `target`, created with `mode` less the umask.
int CreateTemporary(const std::string& target, mode_t mode, const std::string& shown,
                    std::string& temp) {
  std::random_device rng;
  const std::string stem = DirectoryPrefix(target) + "." + BaseName(target) + ".tmp";
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", rng());
    temp = stem + suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) Throw(errno, FileOp::kCreate, shown, target);
  }
  Throw(EEXIST, FileOp::kCreate, shown, target);
}

// Makes the new file look like the one it replaces. Owner and group can only
// be carried over where the system allows it (root, or a group of the
// caller's); the permission bits always are.
void CopyAttributes(int fd, const struct stat& old, const std::string& shown) {
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Best effort: the file then belongs to whoever wrote it.
    }
  }
  if (::fchmod(fd, old.st_mode & 07777) != 0) Throw(errno, FileOp::kCreate, shown, shown);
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

}  // namespace

OutputFile OutputFile::Create(const std::string& path) {
  std::string target;
  if (const int err = FollowLinks(path, target); err != 0) Throw(err, FileOp::kCreate, path, path);

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) Throw(errno, FileOp::kCreate, path, target);

  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a FIFO is written where it is; a directory is refused here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) Throw(errno, FileOp::kCreate, path, path);
    return OutputFile(fd, path, std::string(), std::string());
  }

  if (exists) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      throw FileError(5, FileOp::kCreate, path);
    }
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      Throw(errno, FileOp::kCreate, path, target);
    }
  }

  // A replacement is private until it takes the old file's bits, so no one
  // reads through it what the old file would not have shown them.
  std::string temp;
  const int fd = CreateTemporary(target, exists ? 0600 : 0666, path, temp);
  OutputFile file(fd, path, target, temp);
  if (exists) CopyAttributes(fd, st, path);
  return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)) {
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
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      Discard();
      Throw(err, FileOp::kWrite, path_, path_);
    }
    if (n == 0) {
      Discard();
      throw FileError(101, FileOp::kWrite, path_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void OutputFile::Close() {
  if (fd_ < 0) throw FileError(6, FileOp::kClose, path_);
  if (temp_.empty()) {
    // In place: a device or FIFO that cannot be synced is not an error.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
      const int err = errno;
      Discard();
      Throw(err, FileOp::kClose, path_, path_);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Throw(errno, FileOp::kClose, path_, path_);
    return;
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
    Throw(err, FileOp::kClose, path_, path_);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    Discard();
    Throw(err, FileOp::kClose, path_, target_);
  }
  temp_.clear();
  SyncDirectory(target_);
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
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    const int err = errno;
    ::close(fd);
    ThrowFileError(err, FileOp::kOpen, path);
  }
  return InputFile(fd, path);
}

InputFile InputFile::Adopt(int fd, std::string path) { return InputFile(fd, std::move(path)); }

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      pos_(other.pos_),
      len_(other.len_),
      eof_(other.eof_) {
  std::memcpy(buffer_, other.buffer_, sizeof buffer_);
  other.fd_ = -1;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Fill() {
  if (eof_) return false;
  if (fd_ < 0) throw FileError(6, FileOp::kRead, path_);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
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

void InputFile::Close() {
  if (fd_ < 0) throw FileError(6, FileOp::kClose, path_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ThrowFileError(errno, FileOp::kClose, path_);
}

}  // namespace os
