#include "terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "os/ending_signal.h"

namespace terminal {
namespace {

volatile std::sig_atomic_t g_signal = 0;     // the first signal that ends the session
volatile std::sig_atomic_t g_endings = 0;    // how many such signals came
volatile std::sig_atomic_t g_resized = 0;    // SIGWINCH since the last look
volatile std::sig_atomic_t g_continued = 0;  // SIGCONT since the last look
volatile std::sig_atomic_t g_suspend = 0;    // SIGTSTP not yet acted on
volatile std::sig_atomic_t g_wake_fd = -1;   // write end of the self-pipe

extern "C" void OnSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGWINCH) {
    g_resized = 1;
  } else if (signal_number == SIGCONT) {
    // After a stop the terminal may be in any mode and show anything.
    g_continued = 1;
  } else if (signal_number == SIGTSTP) {
    g_suspend = 1;
  } else {
    if (g_signal == 0) g_signal = signal_number;
    g_endings = g_endings + 1;
    // A write that waits on a FIFO or device gives up at once.
    os::NoteEndingSignal();
  }
  if (g_wake_fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(g_wake_fd, &byte, 1);
  }
  errno = saved_errno;
}

// The signals that end the session as SIGTERM does (see signals.h).
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2,
    SIGPIPE,   SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

void Catch(int signal_number, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // Handlers never interrupt one another.
  sigfillset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: poll() is to wake up
  sigaction(signal_number, &action, previous);
}

}  // namespace

bool SignalCatcher::Catch() {
  if (pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return false;
  }
  g_wake_fd = pipe_[1];
  g_signal = 0;
  g_endings = 0;
  g_resized = 0;
  g_continued = 0;
  g_suspend = 0;
  // One vector of the previous actions rather than a closure for each,
  // which would cost an allocation at the start and a call at the end, four
  // dozen times.
  caught_.reserve(std::size(kEndingSignals) + (SIGRTMAX - SIGRTMIN + 1) + 3);
  CatchAndKeep(SIGWINCH);
  CatchAndKeep(SIGCONT);
  for (int signal_number : kEndingSignals) CatchUnlessIgnored(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    CatchUnlessIgnored(signal_number);
  }
  CatchUnlessIgnored(SIGTSTP);
  return true;
}

void SignalCatcher::CatchAndKeep(int signal_number) {
  Caught& entry = caught_.emplace_back();
  entry.signal_number = signal_number;
  terminal::Catch(signal_number, &entry.previous);
}

// A signal ignored when the program starts stays ignored (nohup's SIGHUP,
// SIGINT and SIGQUIT for a background job of a shell without job control),
// and so does a stop: such a shell ignores SIGTSTP for its children.
void SignalCatcher::CatchUnlessIgnored(int signal_number) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
    CatchAndKeep(signal_number);
  }
}

void SignalCatcher::Release() {
  for (auto it = caught_.rbegin(); it != caught_.rend(); ++it) {
    sigaction(it->signal_number, &it->previous, nullptr);
  }
  caught_.clear();
  if (pipe_[0] >= 0) {
    g_wake_fd = -1;
    close(pipe_[0]);
    close(pipe_[1]);
    pipe_[0] = pipe_[1] = -1;
  }
}

void SignalCatcher::DrainWake() const {
  char drain[64];
  while (read(pipe_[0], drain, sizeof drain) > 0) {
  }
}

int EndingSignal() { return g_signal; }
std::sig_atomic_t EndingSignalCount() { return g_endings; }
bool ResizePending() { return g_resized != 0; }
void ClearResized() { g_resized = 0; }
bool ContinuePending() { return g_continued != 0; }
bool TakeContinued() {
  if (g_continued == 0) return false;
  g_continued = 0;
  return true;
}
bool SuspendPending() { return g_suspend != 0; }
bool TakeSuspend() {
  if (g_suspend == 0) return false;
  g_suspend = 0;
  return true;
}

void StopForSuspend() {
  struct sigaction stop_now {};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  sigaction(SIGTSTP, &stop_now, nullptr);
  raise(SIGTSTP);
  Catch(SIGTSTP, nullptr);
}

}  // namespace terminal
