// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// A regular file replaced: the new content, written whole under a temporary
// name beside it (temporary_file.h), is renamed over the old file, so that
// a failure at any step leaves the old file as it was.
#pragma once

#include "os/pending_write.h"

namespace os {

// Writes `write.bytes` to the temporary file `write.temp`, open as
// `write.fd`, syncs and closes it (`write.fd` then -1), and renames it over
// `write.target` (`write.temp` then empty). Where the rename is refused
// (EBUSY, EPERM, EACCES) and the target is an existing file locked as
// `write.lock_fd`, the target is rewritten in place (in_place_write.h)
// instead.
WriteOutcome WriteReplacing(PendingWrite& write);

}  // namespace os
