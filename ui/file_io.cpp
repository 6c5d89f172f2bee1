/*
 * Wraps POSIX file calls so that a failure leaves as a FileError with a DOS error number. A static
 * Create or Open obtains the descriptor, and the object then owns it until Close, a move or the
 * destructor gives it up; -1 marks an object that owns none. Output goes straight to the system
 * without a buffer, while input is served from a block that Fill reloads. Errno values pass
 * through DosErrorFromErrno, which may look at the path to choose a number.
 */
#include "ui/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ui {
namespace {

// True when the directory part of `path` exists (the current directory for
// a bare name), so ENOENT means the file alone is missing.
bool ParentExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  // A slash at index 0 means the parent is the root, where the substring would be empty;
  // "a/b/c.txt" gives "a/b".
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FileError::FileError(int code, FileOp op, std::string path)
    : std::runtime_error(DosErrorText(code) + " (" + FileOpName(op) + ")"), code_(code), op_(op),
      path_(std::move(path)) {}

std::string FileError::Address() const {
  char buf[16];
  // The offset is the operation's position in FileOp times 16, from 0x10: kCreate gives
  // "0001:0010", kClose "0001:0050". Reordering the enum changes the printed addresses.
  std::snprintf(buf, sizeof buf, "0001:%04X", 0x0010 * (static_cast<int>(op_) + 1));
  return buf;
}

int DosErrorFromErrno(int err, FileOp op, const std::string& path) {
  switch (err) {
    case ENOENT:
      // For "docs/a.txt" this gives 2 when docs is a directory and 3 when it is not.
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
      // Errno values not listed fall back on the direction of the operation: a full disk during a
      // write gives 101, an I/O error during a read 100.
      return op == FileOp::kRead || op == FileOp::kOpen ? 100 : 101;
  }
}

std::string DosErrorText(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 6: return "Invalid file handle";
    case 100: return "Disk read error";
    case 101: return "Disk write error";
    default: return "File error";
  }
}

std::string FileOpName(FileOp op) {
  switch (op) {
    case FileOp::kCreate: return "create";
    case FileOp::kOpen: return "open";
    case FileOp::kRead: return "read";
    case FileOp::kWrite: return "write";
    case FileOp::kClose: return "close";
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

OutputFile OutputFile::Create(const std::string& path) {
  // O_TRUNC empties an existing file here, before the first Write. The process's umask narrows the
  // mode 0666.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw FileError(DosErrorFromErrno(errno, FileOp::kCreate, path), FileOp::kCreate, path);
  return OutputFile(fd, path);
}

OutputFile::OutputFile(OutputFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  // Without this both objects would close the same descriptor.
  other.fd_ = -1;
}

OutputFile::~OutputFile() {
  // A failure here goes unreported, so a caller who must know that the data got out calls Close
  // first.
  if (fd_ >= 0) ::close(fd_);
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw FileError(6, FileOp::kWrite, path_);
  while (!bytes.empty()) {
    // The system may accept only part of the bytes: if it takes 4096 of 10000, the loop goes round
    // again with the remaining 5904.
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(DosErrorFromErrno(errno, FileOp::kWrite, path_), FileOp::kWrite, path_);
    }
    // Treating no progress as an error keeps the loop from spinning forever.
    if (n == 0) throw FileError(101, FileOp::kWrite, path_);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void OutputFile::Close() {
  if (fd_ < 0) throw FileError(6, FileOp::kClose, path_);
  const int fd = fd_;
  // Cleared before the close, so that after a failure the destructor does not close the number
  // again, by then perhaps another file's.
  fd_ = -1;
  if (::close(fd) != 0) {
    throw FileError(DosErrorFromErrno(errno, FileOp::kClose, path_), FileOp::kClose, path_);
  }
}

// ---- InputFile

InputFile InputFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError(DosErrorFromErrno(errno, FileOp::kOpen, path), FileOp::kOpen, path);
  struct stat st {};
  // Opening a directory read-only succeeds on POSIX systems and only reading fails, so it is
  // turned away here as access denied.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw FileError(5, FileOp::kOpen, path);
  }
  return InputFile(fd, path);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), pos_(other.pos_), len_(other.len_),
      eof_(other.eof_) {
  // Bytes already read from the descriptor cannot be had from it again, so the buffer moves along
  // with its position.
  std::memcpy(buffer_, other.buffer_, sizeof buffer_);
  other.fd_ = -1;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Fill() {
  // The end is remembered: once reached, later calls return false without another read, even if
  // the file has grown.
  if (eof_) return false;
  if (fd_ < 0) throw FileError(6, FileOp::kRead, path_);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(DosErrorFromErrno(errno, FileOp::kRead, path_), FileOp::kRead, path_);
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

int InputFile::Get() {
  if (pos_ >= len_ && !Fill()) return -1;
  // The buffer holds unsigned bytes, so 0xFF comes out as 255 and cannot be taken for the -1 of
  // the end.
  return buffer_[pos_++];
}

int InputFile::Peek() {
  if (pos_ >= len_ && !Fill()) return -1;
  return buffer_[pos_];
}

void InputFile::Close() {
  if (fd_ < 0) throw FileError(6, FileOp::kClose, path_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    throw FileError(DosErrorFromErrno(errno, FileOp::kClose, path_), FileOp::kClose, path_);
  }
}

}  // namespace ui
