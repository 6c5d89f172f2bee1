// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// A regular file rewritten in place: it keeps its identity (its inode, its
// other names, its owner and attributes), and the new bytes go into the file
// itself. Killed at any moment, the process leaves the old or the new
// content whole in the file, or the old one whole in its copy (old_copy.h).
#pragma once

#include <sys/stat.h>

#include <string>

#include "os/pending_write.h"

namespace os {

// Opens the regular file `target`, locked with status `locked`, to be
// rewritten in place, and sets `fd`. It must be readable as well, or there
// would be nothing to copy: EACCES otherwise, and when it is no longer the
// locked file. Returns 0 or an errno.
int OpenInPlace(const std::string& target, const struct stat& locked, int& fd);

// Writes `write.bytes` into `write.target`, open as `write.fd` (closed and
// set to -1 once done).
WriteOutcome WriteInPlace(PendingWrite& write);

}  // namespace os
