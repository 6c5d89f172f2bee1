// The terminal backend's input: waiting for it (with the job control and
// the terminal's answers that come meanwhile), and the events.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "terminal/crash_signals.h"
#include "terminal/input/input_loop.h"
#include "terminal/mode_bytes.h"
#include "terminal/signals.h"
#include "terminal/terminal_backend.h"
#include "terminal/terminal_backend_impl.h"

namespace terminal {
namespace {

// How often a process in the background looks whether it is in the
// foreground again.
constexpr int kBackgroundLookMs = 100;

}  // namespace

bool TerminalBackend::InputPending() { return Pending(/*ask_terminal=*/false); }

std::optional<ui::Event> TerminalBackend::PollEvent() {
  // Work between waits needs what came while it ran, whatever the last
  // read found.
  if (!Pending(/*ask_terminal=*/true)) return std::nullopt;
  return NextEvent();
}

bool TerminalBackend::Pending(bool ask_terminal) {
  Impl& impl = *impl_;
  if (EndingSignal() != 0 || impl.input.Due()) return true;
  // A stop or a continue is no input: the toolkit presents its screen
  // first, so that the screen painted afterwards is the latest.
  if (SuspendPending() || ContinuePending() || impl.modes.enter_due()) return false;
  if (impl.input.TakeAhead(impl.too_small)) return true;
  // Right after a read that did not fill the buffer, the terminal had
  // nothing more: asking it again would be a system call a key for nothing.
  if (!ask_terminal && !impl.input.MoreMayWait()) return false;
  if (impl.WaitForInput(0) == InputLoop::Wait::kEnded) {
    impl.input.SetEnded();
    return true;
  }
  return impl.input.TakeAhead(impl.too_small);
}

void TerminalBackend::SetWaitHook(std::function<int()> hook) { impl_->wait_hook = std::move(hook); }

ui::Event TerminalBackend::NextEvent() {
  Impl& impl = *impl_;
  InputLoop& input = impl.input;
  using Clock = std::chrono::steady_clock;
  // The hook runs now and again once the time it asks for has passed, should
  // no event come first.
  int hook_ms = impl.wait_hook ? impl.wait_hook() : -1;
  Clock::time_point hook_due = Clock::now() + std::chrono::milliseconds(hook_ms);
  // What a crash while waiting writes to give the terminal back, as it is now.
  if (impl.modes.showing()) SetCrashTerminalRestore(impl.LeaveBytes(), &impl.modes.found());
  for (;;) {
    if (EndingSignal() != 0) throw ui::Interrupted(EndingSignal());
    if (input.quit_at_notice()) throw TerminalTooSmall(impl.cols, impl.rows);
    if (TakeSuspend()) impl.Suspend();
    impl.NoteContinue();
    if (impl.modes.enter_due() && !impl.Resume()) {
      impl.WaitInBackground();
      continue;
    }
    if (ResizePending()) impl.OnResize();
    if (std::optional<ui::Event> event = input.Next(impl.too_small)) return *event;
    if (input.repaint_due() && impl.modes.showing() && impl.have_wanted) impl.Draw();
    if (input.quit_at_notice()) continue;
    if (input.ended()) throw ui::Interrupted(0);

    // While a sequence is unfinished, silence for the escape delay decides it.
    int timeout = input.MsUntilSilence();
    if (hook_ms >= 0) {
      // Rounded up: a wait of 0 ms for the last fraction of one would spin.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(hook_due - Clock::now()).count();
      const int hook_left = left > 0 ? static_cast<int>(left) : 0;
      timeout = timeout < 0 ? hook_left : std::min(timeout, hook_left);
    }
    const InputLoop::Wait wait = impl.WaitForInput(timeout);
    if (hook_ms >= 0 && Clock::now() >= hook_due) {
      hook_ms = impl.wait_hook();
      hook_due = Clock::now() + std::chrono::milliseconds(hook_ms);
    }
    switch (wait) {
      case InputLoop::Wait::kTimeout:
        if (input.MsUntilSilence() == 0) input.Silence();
        break;
      case InputLoop::Wait::kInput:
      case InputLoop::Wait::kInBackground:
        break;
      case InputLoop::Wait::kEnded:
        input.SetEnded();
        break;
    }
  }
}

InputLoop::Wait TerminalBackend::Impl::WaitForInput(int timeout_ms) {
  const InputLoop::Wait wait = input.WaitForInput(timeout_ms);
  if (wait == InputLoop::Wait::kInBackground) modes.SetEnterDue();
  while (const std::optional<InputDecoder::ModeReport> report = input.NextReport()) {
    // 1 or 2: the mode is known and can be set and reset.
    if (asked_lr_margins && report->mode == kLrMarginMode &&
        (report->value == 1 || report->value == 2)) {
      has_lr_margins = true;
      caps = SizedCaps(description.caps, rows, cols, has_lr_margins);
    }
  }
  return wait;
}

void TerminalBackend::Impl::WaitInBackground() {
  // Nothing is read: a read would stop the process (SIGTTIN). No signal
  // says that the process is in the foreground again (a shell's fg of a job
  // that runs continues nothing), so it is looked at again and again; a
  // signal ends the wait at once.
  pollfd wake{signals.wake_fd(), POLLIN, 0};
  if (poll(&wake, 1, kBackgroundLookMs) > 0) signals.DrainWake();
}

}  // namespace terminal
