#include "os/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "os/descriptor.h"

namespace os {

NewFileOutcome WriteNewFile(const std::string& path, std::string_view bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return {errno, FileOp::kCreate};
  int error = WriteAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (error != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return {error, FileOp::kWrite};
  }
  if (::close(fd) != 0) {
    error = errno;
    ::unlink(path.c_str());
    return {error, FileOp::kClose};
  }
  return {};
}

}  // namespace os
