// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// A file's write as OutputFile::Create() prepares it and Close() hands it
// to one of the ways of writing (replacing_write.h, in_place_write.h,
// device_write.h). A way only reports how it ended; what it leaves open or
// made (the descriptor, the temporary file, the lock) the caller discards.
#pragma once

#include <string>

#include "os/file_error.h"

namespace os {

struct PendingWrite {
  int fd = -1;       // where the bytes go (when replacing, the temporary file)
  int lock_fd = -1;  // holds the writer's lock on an existing file, or -1
  // The regular file replaced or rewritten (empty for a device), and the
  // temporary file holding the new content (only when replacing).
  std::string target;
  std::string temp;
  std::string bytes;
};

// How a way of writing ended: 0, or the errno of the step that failed.
struct WriteOutcome {
  int error = 0;
  FileOp step = FileOp::kWrite;
};

}  // namespace os
