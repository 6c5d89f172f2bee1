#include "terminal/input/input_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "terminal/terminal_modes.h"
#include "ui/screen.h"

namespace terminal {
namespace {

// The key that leaves the notice for a terminal too small: one that is not
// typed by chance.
constexpr int kQuitAtNoticeKey = 17;  // Ctrl+Q
constexpr int kRepaintKey = 12;       // Ctrl+L

// Whether `event` is taken, a mouse event's row made the screen's (the
// terminal's row 1 shows the screen's `first_row`), one outside the rows and
// columns shown held to them.
bool Accept(ui::Event& event, int first_row) {
  if (!event.IsMouse()) return true;
  event.row += first_row - 1;
  const ui::Rect shown{1, first_row, ui::kScreenCols, ui::kScreenRows};
  if (shown.Contains(event.col, event.row)) return true;
  if (event.kind != ui::EventKind::kMouseUp && event.kind != ui::EventKind::kMouseDrag)
    return false;
  event.col = std::clamp(event.col, shown.left, shown.right);
  event.row = std::clamp(event.row, shown.top, shown.bottom);
  return true;
}

}  // namespace

InputLoop::Wait InputLoop::WaitForInput(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
  const int ready_count = poll(fds, 2, timeout_ms);
  if (ready_count < 0) {
    return errno == EINTR || errno == EAGAIN ? Wait::kInput : Wait::kEnded;
  }
  if (ready_count == 0) return Wait::kTimeout;
  if (fds[1].revents & POLLIN) signals_.DrainWake();
  if (fds[0].revents & POLLIN) {
    // As much as a pseudo-terminal passes on at once: a pasted text comes
    // in a read or two.
    unsigned char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    read_filled_ = n == static_cast<ssize_t>(sizeof buffer);
    if (n == 0) return Wait::kEnded;  // end of input
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) return Wait::kInput;
      // Read from the background, where the stop that reading there brings
      // is ignored.
      if (errno == EIO && !InForeground()) return Wait::kInBackground;
      return Wait::kEnded;  // EIO after a hang-up, or worse
    }
    decoder_.StartRead(buffer[0]);
    for (ssize_t i = 0; i < n; ++i) decoder_.Add(buffer[i]);
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    return Wait::kEnded;
  }
  // Woken by a signal or fed bytes: either way not a silence.
  return Wait::kInput;
}

std::optional<ui::Event> InputLoop::Next(bool too_small) {
  if (ahead_) {
    const ui::Event event = *ahead_;
    ahead_.reset();
    return event;
  }
  return TakeDecoded(too_small);
}

bool InputLoop::TakeAhead(bool too_small) {
  ahead_ = TakeDecoded(too_small);
  return ahead_.has_value() || quit_at_notice_;
}

std::optional<ui::Event> InputLoop::TakeDecoded(bool too_small) {
  while (std::optional<ui::Event> event = decoder_.Next()) {
    if (event->IsKey(kRepaintKey)) {
      repaint_due_ = true;
      continue;
    }
    if (too_small) {
      // Nothing that the operator cannot see is done, but the notice can
      // be left.
      if (event->IsKey(kQuitAtNoticeKey)) {
        quit_at_notice_ = true;
        return std::nullopt;
      }
      continue;
    }
    if (Accept(*event, first_row_)) return event;
  }
  return std::nullopt;
}

}  // namespace terminal
