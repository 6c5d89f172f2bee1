// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// A name that exists and is not a regular file (a device, a FIFO), written
// as it is, where it is. Its write waits for the reader or the device only
// while the program is not asked to stop (os/ending_signal.h), and a reader
// that goes away fails the write (EPIPE) rather than end the program.
#pragma once

#include <functional>

#include "os/pending_write.h"

namespace os {

// Writes `write.bytes` to `write.fd`, opened without waiting (O_NONBLOCK),
// syncs where the file can be synced and closes it (`write.fd` then -1).
// `while_waiting`, when set, is called every tenth of a second while the
// write waits; what it throws ends the write and passes on.
WriteOutcome WriteDevice(PendingWrite& write, const std::function<void()>& while_waiting);

}  // namespace os
