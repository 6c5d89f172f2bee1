// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// A signal that asks the program to stop (SIGTERM, SIGHUP, ...). Whoever
// catches such signals notes each one here, from the handler; every wait in
// os/ that could last for ever (a write to a FIFO that no one reads, a
// stalled device) looks here and gives up once a signal is noted, so that the
// signal can take its course.
#pragma once

namespace os {

// Async-signal-safe: for a signal handler.
void NoteEndingSignal() noexcept;
// Whether NoteEndingSignal() was called in this process.
bool EndingSignalNoted() noexcept;

}  // namespace os
