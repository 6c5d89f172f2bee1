#include "terminal/crash_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include "os/new_file.h"

namespace terminal {
namespace {

// What the handler reads lives in fixed buffers, two of each: the one not in
// use is filled, then made the one in use, so that a crash in the middle of
// an update finds the version before it whole.
template <std::size_t kSize>
struct Published {
  std::array<char, kSize> bytes[2];
  std::size_t size[2] = {0, 0};
  volatile std::sig_atomic_t current = 0;

  void Set(std::string_view text) {
    const int next = 1 - current;
    size[next] = text.size() < kSize ? text.size() : kSize;
    std::memcpy(bytes[next].data(), text.data(), size[next]);
    std::atomic_signal_fence(std::memory_order_release);
    current = next;
  }
  std::string_view Get() const {
    const int now = current;
    return std::string_view(bytes[now].data(), size[now]);
  }
};

// 100 lines of 61 characters and their line ends, and a path after them,
// with room to spare.
Published<16384> g_text;
Published<1024> g_restore;
// The recovery file's path and its NUL, or empty.
Published<4096 + 1> g_recovery;
termios g_modes[2];
volatile std::sig_atomic_t g_modes_current = -1;  // -1: nothing to put back

std::vector<CrashRescueFile> g_files;
bool g_caught = false;
// The handler's own stack: a stack overflow leaves none to run on.
alignas(16) char g_stack[64 * 1024];

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void Put(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Writes `text` to the first file that can be created; its path, or null.
const CrashRescueFile* WriteRescue(std::string_view text) {
  for (const CrashRescueFile& file : g_files) {
    if (os::WriteNewFile(file.path, text, file.mode).error == 0) return &file;
  }
  return nullptr;
}

extern "C" void OnCrash(int signal_number) {
  // SA_RESETHAND has put the default action back already: a fault in here
  // ends the process as the first one would have.
  const std::string_view text = g_text.Get();
  const CrashRescueFile* const kept = text.empty() ? nullptr : WriteRescue(text);
  const int modes = g_modes_current;
  if (modes >= 0) {
    Put(STDOUT_FILENO, g_restore.Get());
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_modes[modes]);
  }
  // The rescue file holds the text now: the older copy would only be
  // offered a second time.
  if (kept != nullptr && !g_recovery.Get().empty()) ::unlink(g_recovery.Get().data());
  if (kept != nullptr) {
    Put(STDERR_FILENO, "wren-slate: the unsaved bulletin was written to ");
    Put(STDERR_FILENO, kept->shown);
    Put(STDERR_FILENO, "\n");
  } else if (!text.empty()) {
    Put(STDERR_FILENO, "wren-slate: the unsaved bulletin could not be written\n");
  }
  // Blocked until the handler returns (every signal is, meanwhile); then the
  // default action ends the process with this signal.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void SetCrashRescueFiles(std::vector<CrashRescueFile> files) {
  // A crash signal sent from outside while the list is swapped would find it
  // half made: held back until it is whole.
  sigset_t crash, before;
  sigemptyset(&crash);
  for (const int signal_number : kCrashSignals) sigaddset(&crash, signal_number);
  pthread_sigmask(SIG_BLOCK, &crash, &before);
  g_files.swap(files);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void SetCrashRescueBytes(std::string_view bytes) { g_text.Set(bytes); }

void SetCrashRecoveryFile(const std::string& path) {
  // With its NUL, for unlink(); a path too long for the room is not kept.
  g_recovery.Set(path.size() < 4096 ? std::string_view(path.c_str(), path.size() + 1)
                                    : std::string_view());
}

void SetCrashTerminalRestore(std::string_view bytes, const termios* modes) {
  if (modes == nullptr) {
    g_modes_current = -1;
    return;
  }
  g_restore.Set(bytes);
  const int next = g_modes_current == 0 ? 1 : 0;
  g_modes[next] = *modes;
  std::atomic_signal_fence(std::memory_order_release);
  g_modes_current = next;
}

void CatchCrashSignals() {
  if (g_caught) return;
  g_caught = true;
  stack_t stack{};
  stack.ss_sp = g_stack;
  stack.ss_size = sizeof g_stack;
  ::sigaltstack(&stack, nullptr);
  for (const int signal_number : kCrashSignals) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace terminal
