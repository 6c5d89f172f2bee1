// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// A small file written once under a new name: created only where no entry of
// that name exists (never over a file, never through a symbolic link, which
// someone else could have planted), written whole, synced to the disk and
// closed. A file it created is removed again when a later step fails, so no
// half-written one stays behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "os/file_error.h"

namespace os {

struct NewFileOutcome {
  int error = 0;  // 0, or the errno of the step that failed
  // That step: kCreate (EEXIST when the name is taken), kWrite (the write or
  // the sync; ENOSPC when the file took nothing more) or kClose.
  FileOp step = FileOp::kCreate;
};

// Creates `path` with permission bits `mode` (less the umask) and writes
// `bytes` to it. A file system that cannot sync (EINVAL) does not fail it.
// Async-signal-safe: only system calls, no allocation, no exception, so a
// crash handler may use it.
NewFileOutcome WriteNewFile(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace os
