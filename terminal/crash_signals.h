// terminal/: the real terminal behind ui's Backend; the only code that
// touches terminfo or termios.
//
// Crashes: the signals that report a fault of the program itself (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS). Their handler runs on
// a stack of its own (the fault may be a stack overflow) and uses only
// async-signal-safe calls on what was prepared before: it writes the unsaved
// text to the first rescue file that can be created, writes the bytes that
// give the terminal back and puts its modes back, says on standard error
// where the text went, and then lets the signal take its default action, so
// that the exit status (and a core dump, where one is made) stay what they
// would have been.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

namespace terminal {

struct CrashRescueFile {
  std::string path;   // created anew (O_EXCL), never through a link
  mode_t mode;        // less the umask
  std::string shown;  // the path as the message on standard error gives it
};

// The names a crash may write the unsaved text to, tried in order. Set
// once, before there is any text to keep.
void SetCrashRescueFiles(std::vector<CrashRescueFile> files);

// The bytes of the rescue file as of now: the unsaved text and what the
// file holds after it; empty when there is no such text. Called as often as
// the text may have changed (before every wait for input); the handler
// always finds one complete version.
void SetCrashRescueBytes(std::string_view bytes);

// The recovery file (app/recovery.h) that a rescue file written by the
// handler makes needless, which the handler then removes; empty for none.
void SetCrashRecoveryFile(const std::string& path);

// What gives the terminal back after a crash: the bytes to write and the
// modes to set; none (nullptr) while the terminal is the shell's.
void SetCrashTerminalRestore(std::string_view bytes, const termios* modes);

// Catches the crash signals, unless one was ignored. Once is enough; later
// calls do nothing.
void CatchCrashSignals();

}  // namespace terminal
