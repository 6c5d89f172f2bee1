// terminal/: the terminal backend's parts (terminal_backend.h puts them
// together).
//
// The signals the backend catches. A handler only marks its signal (a
// signal that ends the session is noted for os/ too, whose long waits then
// give up) and wakes the input loop through a self-pipe; the loop acts on
// the marks. The
// marks are the process's (a handler cannot be handed an object), set only
// by the handlers and by Catch.
//
// Caught: SIGWINCH, SIGCONT, SIGTSTP (unless ignored at the start: a shell
// without job control ignores it for its children), and every signal whose
// default action ends the process and that can be caught (unless ignored at
// the start, as nohup's SIGHUP is), except those that report a fault of the
// program (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS: the
// handler would return to the faulting instruction; crash_signals.h has
// theirs) and SIGXFSZ (ignored,
// so that a write past the file size limit fails like any other). The
// real-time signals follow these.
#pragma once

#include <signal.h>

#include <csignal>
#include <vector>

namespace terminal {

class SignalCatcher {
 public:
  SignalCatcher() = default;
  SignalCatcher(const SignalCatcher&) = delete;
  SignalCatcher& operator=(const SignalCatcher&) = delete;
  ~SignalCatcher() { Release(); }

  // Makes the self-pipe, clears the marks and catches the signals. False,
  // with errno, when the pipe cannot be made (nothing is caught then).
  bool Catch();
  // Gives every signal caught its previous action back, the last caught
  // first, and closes the pipe; safe to call more than once.
  void Release();

  // The read end of the self-pipe: readable once a signal came.
  int wake_fd() const { return pipe_[0]; }
  // Empties the self-pipe.
  void DrainWake() const;

 private:
  struct Caught {
    int signal_number = 0;
    struct sigaction previous {};
  };
  void CatchAndKeep(int signal_number);
  void CatchUnlessIgnored(int signal_number);

  std::vector<Caught> caught_;
  int pipe_[2] = {-1, -1};
};

// The marks the handlers set.
// The first signal that ends the session; 0 while none came.
int EndingSignal();
// How many signals that end the session came; a wait compares it before and
// after.
std::sig_atomic_t EndingSignalCount();
// SIGWINCH since ClearResized.
bool ResizePending();
void ClearResized();
// SIGCONT not yet taken; TakeContinued takes it.
bool ContinuePending();
bool TakeContinued();
// SIGTSTP (or the suspend character) not yet acted on; TakeSuspend takes
// it.
bool SuspendPending();
bool TakeSuspend();

// After a SIGTSTP taken: stops the process by the signal's default
// action until SIGCONT (in an orphaned process group the kernel drops the
// stop and this returns at once), then catches it again.
void StopForSuspend();

}  // namespace terminal
