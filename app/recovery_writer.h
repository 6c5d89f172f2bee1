// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// The writer of one instance's recovery copy (recovery.h): a thread of its
// own, so that typing never waits for the disk. Each copy is whole and
// synced (os::DurableCopy), and a sync can take a long while on a busy or
// slow disk, or a file system over the network; the keys meanwhile are
// taken and drawn as ever. The thread is made at the first copy, so a
// session that never has unsaved text has none; it takes no signal but
// those of its own faults, which leaves every other to the main loop.
//
// Bytes handed over replace any not yet begun: a slow disk gets the newest
// text, never a queue of old ones. A copy that cannot be written is tried
// again a second later with the newest bytes (in the first place that takes
// it, as long as none has), until newer ones or the end come. Where no
// thread can be made (a limit on the user's processes), each copy is
// written as it is handed over, as the main loop waits.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "os/durable_copy.h"

namespace app {

// How long a copy that failed waits before it is tried again.
inline constexpr std::chrono::milliseconds kRecoveryRetryDelay{1000};

class RecoveryWriter {
 public:
  // How one copy is written: os::DurableCopy::Replace, unless a test says.
  using Replace = std::function<int(os::DurableCopy&, std::string_view)>;

  // Copies go to the first of `places` that takes one, under a recovery
  // file name chosen now (RecoveryFileName, rescue.h).
  explicit RecoveryWriter(std::vector<std::string> places, Replace replace = {});
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;
  // Writes bytes handed over and not yet begun, once, then ends the thread;
  // the file stays (EndRecovery removes it).
  ~RecoveryWriter();

  // Takes over an existing copy (a killed instance's, loaded at start):
  // later copies replace it.
  void Adopt(os::DurableCopy copy);
  // Hands over the bytes of the next copy, and returns at once.
  void Submit(std::string bytes);
  // Where the copy is, or is about to be made: known from the first
  // Submit() or Adopt() on, before the thread makes the file, so that a
  // crash handler told of it at once never misses the file. It moves on
  // when a place takes no file and the next is tried. Empty before.
  std::string Path() const;
  // Counts the changes of Path(), so that a caller that looks at every wait
  // reads the path only when it changed; 0 before the first.
  unsigned PathChanges() const { return path_changes_.load(std::memory_order_acquire); }
  // Waits until the bytes handed over are written, or their write failed:
  // true when they are on the disk.
  bool WaitUntilWritten();
  // Waits for a write under way, drops bytes not yet begun and removes the
  // file.
  void Remove();

 private:
  void Run();
  int Write(const std::string& bytes);
  // Takes the bytes handed over into `bytes` and writes them with the mutex
  // free (`lock` holds it before and after); the errno, 0 when written.
  int WriteHandedOver(std::unique_lock<std::mutex>& lock, std::string& bytes);
  void SetPath(std::string path);  // with the mutex held

  const std::vector<std::string> places_;
  const std::string name_;
  const Replace replace_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;      // the thread: bytes handed over, or the end
  std::condition_variable settled_;   // the callers: a write ended
  std::optional<std::string> next_;   // handed over, not yet begun
  std::optional<std::string> retry_;  // failed, to be tried again
  bool writing_ = false;
  bool last_failed_ = false;
  bool stop_ = false;
  bool without_thread_ = false;  // none could be made: Submit() writes
  std::optional<os::DurableCopy> copy_;
  std::string path_;
  std::atomic<unsigned> path_changes_{0};
  std::thread thread_;
};

}  // namespace app
