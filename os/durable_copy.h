// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// A private file of one running instance, replaced whole again and again
// (the copy of unsaved text kept against a kill): never torn, and locked, so
// that another instance can tell that its owner still runs.
//
// Each Replace() writes a new file beside it (".NAME.tmp", mode 0600, never
// through a link), takes the lock on it, syncs its data, renames it over the
// name and syncs the directory: a kill at any moment leaves the old bytes or
// the new ones whole under the name, and the name always locked while the
// instance runs. The lock is an open file description lock (fcntl(2)
// F_OFD_SETLK): it goes with the process, whatever ends it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

class DurableCopy {
 public:
  // A copy of `name` in `directory`, which must exist; nothing is written
  // until Replace(). The name is taken by no other instance when its lock is
  // free: Adopt() takes an existing file over, lock and all, and fails (nothing)
  // when another process holds it or it is not a regular file of the user's.
  DurableCopy(std::string directory, std::string name);
  static std::optional<DurableCopy> Adopt(const std::string& directory, const std::string& name);
  DurableCopy(DurableCopy&& other) noexcept;
  DurableCopy& operator=(DurableCopy&& other) noexcept;
  DurableCopy(const DurableCopy&) = delete;
  DurableCopy& operator=(const DurableCopy&) = delete;
  // Gives up the lock; the file stays (a kill leaves it just so).
  ~DurableCopy();

  // Puts `bytes` under the name as described above. Returns 0 or the errno
  // of the step that failed; the earlier bytes then stay.
  int Replace(std::string_view bytes);
  // Removes the file; the instance holds nothing any more.
  void Remove() noexcept;

  const std::string& directory() const { return directory_; }
  const std::string& name() const { return name_; }
  std::string path() const;

 private:
  void Release() noexcept;
  std::string directory_;
  std::string name_;
  int dir_fd_ = -1;
  int fd_ = -1;  // the file under the name, holding its lock, or -1
};

// The name of the file that Replace() writes before the rename.
std::string DurableCopyTemporaryName(const std::string& name);

// Whether a running process holds a DurableCopy's lock on `path` (or on a
// temporary file of one). False when it is free or the file cannot be opened.
bool HeldByAnInstance(const std::string& path);

}  // namespace os
