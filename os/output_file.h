// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// Writing a file, each step checked: a failure throws FileError, and no
// half-written file ever replaces a good one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "os/pending_write.h"

namespace os {

// What a long wait for a FIFO or device to take a file's bytes calls, with
// the file's name, every tenth of a second (OutputFile::SetWhileWaiting).
using WaitObserver = std::function<void(const std::string& path)>;

// A file being written. Write() only collects the bytes (the program's files
// are small); Close() puts them on the disk in the way Create() chose for
// the file: a regular file replaced whole (replacing_write.h) or rewritten in
// place (in_place_write.h), a device or FIFO written as it is
// (device_write.h). Symbolic links are followed to their target, by the rule
// of FollowLinks (path_names.h), so that a link stays a link.
//
// An existing regular file is locked while it is written: a second writer
// of the same file waits for it up to a few seconds and then fails with 5.
// One that no one may write, or the caller may not, is refused with 5
// without being touched. A destructor without Close() leaves every file as
// it was.
class OutputFile {
 public:
  static OutputFile Create(const std::string& path);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();

  void Write(std::string_view bytes);
  // For a FIFO or device (written as it is): called every tenth of a second
  // while Close() waits for it to take the bytes, for the program to hear
  // what goes on meanwhile; what it throws ends the write, the file
  // closed, and passes on.
  void SetWhileWaiting(std::function<void()> while_waiting) {
    while_waiting_ = std::move(while_waiting);
  }
  // Commits the file: after it returns the new content is on the disk under
  // the name; when it throws, the old content is.
  void Close();
  // The name as given to Create(); every FileError names it.
  const std::string& path() const { return path_; }

 private:
  enum class Way { kReplace, kInPlace, kAsItIs };
  OutputFile(Way way, int fd, int lock_fd, std::string path, std::string target, std::string temp);
  // Closes the descriptor, removes the temporary file, if any, and unlocks.
  void Discard() noexcept;
  void Unlock() noexcept;
  Way way_;
  std::string path_;
  PendingWrite write_;
  std::function<void()> while_waiting_;
};

}  // namespace os
