#include "app/recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "app/rescue.h"

namespace app {
namespace {

constexpr char kEndOfText = 0x1A;

// Makes `path` and the parents it lacks, each 0700.
bool MakeDirectories(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash)))
    return false;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// How long, at `now`, until `when`: 0 when it has come. Rounded up, so that
// a caller that waits that long finds it come.
int MsUntil(SteadyTime when, SteadyTime now) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now);
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::string StateDirectoryFor(const char* xdg_state_home, const char* home) {
  if (xdg_state_home != nullptr && xdg_state_home[0] == '/')
    return std::string(xdg_state_home) + "/wren-slate";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/wren-slate";
  return {};
}

std::optional<std::string> PrivateStateDirectory() {
  const std::string dir = StateDirectoryFor(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  if (dir.empty() || !MakeDirectories(dir)) return std::nullopt;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::nullopt;
  }
  return dir;
}

std::vector<std::string> RecoveryPlaces() { return RescuePlaces(); }

std::string RecoveryFileBytes(std::string_view text, std::string_view board_directory) {
  std::string bytes;
  bytes.reserve(text.size() + board_directory.size() + 2);
  bytes.append(text);
  AppendBoardDirectory(bytes, board_directory);
  return bytes;
}

std::string BoardDirectoryIn(std::string_view bytes) {
  const auto end = bytes.find(kEndOfText);
  if (end == std::string_view::npos) return {};
  const std::string_view rest = bytes.substr(end + 1);
  const auto nul = rest.find('\0');
  return nul == std::string_view::npos ? std::string() : std::string(rest.substr(0, nul));
}

void AppendBoardDirectory(std::string& bytes, std::string_view board_directory) {
  bytes.push_back(kEndOfText);
  bytes.append(board_directory);
  bytes.push_back('\0');
}

int KeepRecoveryCopy(Recovery& recovery, std::string_view text, SteadyTime now) {
  if (recovery.places.empty() || text == recovery.written) {
    recovery.pending_since.reset();
    return -1;
  }
  if (!recovery.pending_since) recovery.pending_since = now;
  if (MsUntil(*recovery.pending_since + kRecoveryDelay, now) > 0)
    return MsUntil(*recovery.pending_since + kRecoveryDeadline, now);
  // Saved text leaves an empty file: there is nothing to recover, and the
  // instance keeps its name for the next change.
  std::string bytes =
      text.empty() ? std::string() : RecoveryFileBytes(text, recovery.board_directory);
  if (!recovery.writer) recovery.writer = std::make_unique<RecoveryWriter>(recovery.places);
  recovery.writer->Submit(std::move(bytes));
  recovery.written.assign(text);
  recovery.pending_since.reset();
  return -1;
}

std::string RecoveryFilePath(const Recovery& recovery) {
  return recovery.writer ? recovery.writer->Path() : std::string();
}

void TakeOverRecoveryFile(Recovery& recovery, os::DurableCopy copy) {
  if (!recovery.writer) recovery.writer = std::make_unique<RecoveryWriter>(recovery.places);
  recovery.writer->Adopt(std::move(copy));
  recovery.written.clear();
  recovery.pending_since.reset();
}

void EndRecovery(Recovery& recovery) {
  if (recovery.writer) recovery.writer->Remove();
  recovery.written.clear();
  recovery.pending_since.reset();
}

}  // namespace app
