#include "os/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "os/descriptor.h"
#include "os/file_error.h"
#include "os/path_names.h"

namespace os {

InputFile InputFile::Open(const std::string& path) {
  // Only a regular file is read. A directory is no text; a device or a pipe
  // may never end (/dev/zero) or never open (a FIFO without a writer: hence
  // O_NONBLOCK until the check), and the program would hang for good with
  // the operator's text in it.
  // Links are followed by the same rule as a write's (FollowLinks): one that
  // another user planted in a sticky world-writable directory is refused,
  // whatever the system's setting, or a file of their choosing (root's
  // /etc/shadow) would go into display files anyone may read.
  std::string target;
  if (const int err = FollowLinks(path, target); err != 0) ThrowFileError(err, FileOp::kOpen, path);
  const int fd = ::open(target.c_str(), O_RDONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) ThrowFileError(errno, FileOp::kOpen, path, target);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(5, FileOp::kOpen, path);
  }
  if (const int err = ClearNonBlocking(fd); err != 0) {
    ::close(fd);
    ThrowFileError(err, FileOp::kOpen, path);
  }
  // A small file (a configuration file of one line) is read through a
  // buffer of the pages it needs, not 128 KiB of memory mapped and unmapped
  // again for a few bytes. A byte to spare, so that its first read finds all
  // of it and the next the end, as with the large buffer. One that grows
  // meanwhile is read on, a buffer at a time.
  const std::size_t page = PageBuffer::Alignment();
  const auto size = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
  const std::size_t pages = (size + 1 + page - 1) / page * page;
  return InputFile(fd, path, pages < kBufferSize ? pages : kBufferSize);
}

InputFile InputFile::Adopt(int fd, std::string path) { return InputFile(fd, std::move(path)); }

InputFile::InputFile(int fd, std::string path, std::size_t buffer_size)
    : fd_(fd), path_(std::move(path)), buffer_(buffer_size) {}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      pos_(other.pos_),
      len_(other.len_),
      eof_(other.eof_),
      fills_(other.fills_),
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
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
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
    if (fills_ < 2) ++fills_;
    return true;
  }
}

void InputFile::Rewind() {
  if (fd_ < 0) throw FileError(6, FileOp::kRead, path_);
  pos_ = 0;
  // The buffer holds the file from its first byte: the descriptor stands
  // where it ends.
  if (fills_ <= 1) return;
  if (::lseek(fd_, 0, SEEK_SET) < 0) ThrowFileError(errno, FileOp::kRead, path_);
  len_ = 0;
  eof_ = false;
  fills_ = 0;
}

void InputFile::SkipUntil(std::uint8_t stop, std::uint8_t other_stop) {
  while (pos_ < len_ || Fill()) {
    const std::uint8_t* const begin = buffer_.data() + pos_;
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
