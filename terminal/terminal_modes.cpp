#include "terminal/terminal_modes.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "terminal/signals.h"

namespace terminal {

termios RawMode(const termios& original) {
  termios mode = original;
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | BRKINT);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  mode.c_lflag |= ISIG;
  mode.c_cc[VINTR] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

TtouHeld::TtouHeld() {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous_);
}

TtouHeld::~TtouHeld() {
  const int saved_errno = errno;
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
  errno = saved_errno;
}

bool SetTerminalMode(const termios& mode) {
  const TtouHeld held;
  int result;
  do {
    result = tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool InForeground() {
  const pid_t owner = tcgetpgrp(STDIN_FILENO);
  return owner < 0 || owner == getpgrp();
}

bool WriteAll(int fd, std::string_view bytes) {
  const std::sig_atomic_t endings = EndingSignalCount();
  while (!bytes.empty()) {
    if (EndingSignalCount() != endings) return false;
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, -1);  // EINTR: looked at again above
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;  // the terminal is gone; nothing more can be shown
    }
  }
  return true;
}

bool TerminalModes::ReadFound() {
  if (tcgetattr(STDIN_FILENO, &found_) != 0) return false;
  raw_ = RawMode(found_);
  return true;
}

bool TerminalModes::Enter() {
  if (!SetTerminalMode(raw_)) return false;
  entered_ = true;
  enter_due_ = false;
  return true;
}

void TerminalModes::Leave(std::string_view bytes) {
  if (!entered_) return;
  entered_ = false;
  // In the background (stopped where the program could not see it coming,
  // then continued there) the terminal may be written but its modes are the
  // shell's; SIGTTOU, which a write there may bring, is held back.
  const TtouHeld held;
  WriteAll(STDOUT_FILENO, bytes);
  if (InForeground()) {
    SetTerminalMode(found_);
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
}

}  // namespace terminal
