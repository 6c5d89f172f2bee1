#include "app/recovery_writer.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <utility>

#include "app/rescue.h"

namespace app {
namespace {

int ReplaceOnDisk(os::DurableCopy& copy, std::string_view bytes) { return copy.Replace(bytes); }

// The path of `name` in `directory`, as os::DurableCopy::path() spells it,
// worked out without a look at the disk.
std::string PathIn(const std::string& directory, const std::string& name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path.append(name);
}

// The signals of a fault of the thread itself, which cannot be held back;
// every other one goes to the main loop.
constexpr int kOwnFaults[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS};

}  // namespace

RecoveryWriter::RecoveryWriter(std::vector<std::string> places, Replace replace)
    : places_(std::move(places)),
      name_(RecoveryFileName()),
      replace_(replace ? std::move(replace) : ReplaceOnDisk) {}

RecoveryWriter::~RecoveryWriter() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RecoveryWriter::Adopt(os::DurableCopy copy) {
  std::unique_lock lock(mutex_);
  settled_.wait(lock, [this] { return !writing_; });
  copy_ = std::move(copy);
  SetPath(copy_->path());
  retry_.reset();
}

void RecoveryWriter::Submit(std::string bytes) {
  std::unique_lock lock(mutex_);
  next_ = std::move(bytes);
  retry_.reset();
  if (!copy_ && !places_.empty()) SetPath(PathIn(places_.front(), name_));
  if (!thread_.joinable() && !without_thread_) {
    // The new thread takes the mask it is made with: no moment at which a
    // signal meant for the main loop could land on it.
    sigset_t blocked, before;
    sigfillset(&blocked);
    for (const int signal_number : kOwnFaults) sigdelset(&blocked, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to be had (a limit on the user's processes).
      without_thread_ = true;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  if (without_thread_) {
    // The copy is still kept, written here while the caller waits, and
    // tried again with the next text handed over.
    std::string written;
    WriteHandedOver(lock, written);
    return;
  }
  lock.unlock();
  wake_.notify_one();
}

std::string RecoveryWriter::Path() const {
  const std::lock_guard lock(mutex_);
  return path_;
}

bool RecoveryWriter::WaitUntilWritten() {
  std::unique_lock lock(mutex_);
  settled_.wait(lock, [this] { return !writing_ && !next_; });
  return !last_failed_;
}

void RecoveryWriter::Remove() {
  std::unique_lock lock(mutex_);
  next_.reset();
  retry_.reset();
  settled_.wait(lock, [this] { return !writing_; });
  if (copy_) copy_->Remove();
  copy_.reset();
  SetPath({});
  last_failed_ = false;
}

void RecoveryWriter::SetPath(std::string path) {
  if (path == path_) return;
  path_ = std::move(path);
  path_changes_.fetch_add(1, std::memory_order_release);
}

// With the mutex free and `writing_` set (on the thread, or in Submit() where
// there is none): `copy_` changes only here meanwhile.
int RecoveryWriter::Write(const std::string& bytes) {
  if (copy_) return replace_(*copy_, bytes);
  int err = 0;
  for (const std::string& place : places_) {
    os::DurableCopy copy(place, name_);
    {
      const std::lock_guard lock(mutex_);
      SetPath(copy.path());
    }
    err = replace_(copy, bytes);
    if (err == 0) {
      const std::lock_guard lock(mutex_);
      copy_ = std::move(copy);
      return 0;
    }
  }
  return err;
}

int RecoveryWriter::WriteHandedOver(std::unique_lock<std::mutex>& lock, std::string& bytes) {
  bytes = std::move(*next_);
  next_.reset();
  retry_.reset();
  writing_ = true;
  lock.unlock();
  const int err = Write(bytes);
  lock.lock();
  writing_ = false;
  last_failed_ = err != 0;
  settled_.notify_all();
  return err;
}

void RecoveryWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!next_ && retry_ && !stop_) {
      // A copy that failed is tried again after a while, unless newer
      // bytes or the end come first.
      wake_.wait_for(lock, kRecoveryRetryDelay, [this] { return stop_ || next_.has_value(); });
      if (!next_ && !stop_) std::swap(next_, retry_);
    } else if (!next_ && !stop_) {
      wake_.wait(lock, [this] { return stop_ || next_.has_value(); });
    }
    if (!next_) {
      if (stop_) return;
      continue;
    }
    std::string bytes;
    const int err = WriteHandedOver(lock, bytes);
    // At the end, what was handed over is written once, never tried again.
    if (err != 0 && !next_ && !stop_) retry_ = std::move(bytes);
  }
}

}  // namespace app
