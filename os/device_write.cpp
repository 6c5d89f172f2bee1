#include "os/device_write.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>
#include <utility>

#include "os/ending_signal.h"

namespace os {
namespace {

// How long a write to a FIFO or device waits at a time before it looks
// whether the program is asked to stop.
constexpr int kWaitSliceMs = 100;

// All of `bytes` to a FIFO or device `fd` in non-blocking mode, waiting for
// it as long as it takes them in, but no longer than until the program is
// asked to stop (EINTR then). `while_waiting`, when set, is called after each
// slice of the wait; what it throws ends the write. Returns 0 or an errno.
int WriteWaiting(int fd, std::string_view bytes, const std::function<void()>& while_waiting) {
  while (!bytes.empty()) {
    if (EndingSignalNoted()) return EINTR;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, kWaitSliceMs);  // EINTR: looked at again above
      if (while_waiting) while_waiting();
    } else if (n < 0 && errno != EINTR) {
      return errno;
    } else if (n == 0) {
      return ENOSPC;
    }
  }
  return 0;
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

WriteOutcome WriteDevice(PendingWrite& write, const std::function<void()>& while_waiting) {
  int err = 0;
  {
    const PipeSignalHeld held;
    err = WriteWaiting(write.fd, write.bytes, while_waiting);
  }
  if (err != 0) return {err, FileOp::kWrite};
  // A device or FIFO that cannot be synced is not an error.
  if (::fsync(write.fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
    return {errno, FileOp::kClose};
  }
  if (::close(std::exchange(write.fd, -1)) != 0) return {errno, FileOp::kClose};
  return {};
}

}  // namespace os
