#include "app/rescue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "app/quoted_name.h"
#include "app/shell.h"
#include "document/bulletin_file.h"
#include "os/file_io.h"

namespace app {
namespace {

// More rescue files than this in one directory means something is wrong
// with it; the search stops rather than run on.
constexpr int kMaxAttempts = 1000;

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == ".") return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Whether someone besides the user may write in `directory` (a shared one
// such as /tmp, or another user's), so that a name there could be taken
// first or the file read by others.
bool OthersMayWrite(const std::string& directory) {
  struct stat st {};
  // A directory that is not there takes no file of any name.
  if (::stat(directory.empty() ? "." : directory.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || st.st_uid != ::geteuid();
}

// "RESCUE-XXXXXXXX.BUL", the Xs eight random hexadecimal digits.
std::string SharedRescueName() {
  std::random_device rng;
  char name[32];
  std::snprintf(name, sizeof name, "RESCUE-%08X.BUL", rng());
  return name;
}

// The whole of `bytes` to `fd`, then to the disk.
void WriteAndSync(int fd, const std::string& bytes, const std::string& path) {
  if (const int err = os::WriteAll(fd, bytes); err != 0) {
    os::ThrowFileError(err, os::FileOp::kWrite, path);
  }
  if (::fsync(fd) != 0 && errno != EINVAL) os::ThrowFileError(errno, os::FileOp::kWrite, path);
}

}  // namespace

std::string RescueFileName(int attempt) {
  return attempt == 0 ? "RESCUE.BUL" : "RESCUE" + std::to_string(attempt) + ".BUL";
}

std::string RescueBytes(const document::Bulletin& bulletin) {
  return document::BulletinFileBytes(bulletin);
}

bool HasUnsavedEdits(const AppState& state) {
  return state.bulletin != state.saved_bulletin && !RescueBytes(state.bulletin).empty();
}

std::string WriteRescueFile(const std::string& directory, const document::Bulletin& bulletin) {
  const std::string bytes = RescueBytes(bulletin);
  const bool shared = OthersMayWrite(directory);
  const mode_t mode = shared ? 0600 : 0666;
  std::string path;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    path = JoinPath(directory, shared ? SharedRescueName() : RescueFileName(attempt));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST || errno == EISDIR) continue;
      os::ThrowFileError(errno, os::FileOp::kCreate, path);
    }
    try {
      WriteAndSync(fd, bytes, path);
    } catch (const os::FileError&) {
      ::close(fd);
      ::unlink(path.c_str());
      throw;
    }
    if (::close(fd) != 0) {
      const int err = errno;
      ::unlink(path.c_str());
      os::ThrowFileError(err, os::FileOp::kClose, path);
    }
    return path;
  }
  os::ThrowFileError(EEXIST, os::FileOp::kCreate, path);
}

std::vector<RescueCandidate> CrashRescueCandidates(const std::vector<std::string>& places) {
  constexpr int kOwnNames = 100;
  constexpr int kSharedNames = 8;
  std::vector<RescueCandidate> candidates;
  for (const std::string& dir : places) {
    if (OthersMayWrite(dir)) {
      for (int i = 0; i < kSharedNames; ++i) {
        candidates.push_back({JoinPath(dir, SharedRescueName()), 0600});
      }
    } else {
      for (int i = 0; i < kOwnNames; ++i)
        candidates.push_back({JoinPath(dir, RescueFileName(i)), 0666});
    }
  }
  return candidates;
}

std::vector<std::string> RescuePlaces() {
  std::vector<std::string> places;
  const auto add = [&places](std::string dir) {
    if (dir.empty()) return;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (std::find(places.begin(), places.end(), dir) == places.end()) places.push_back(dir);
  };
  std::error_code ec;
  add(std::filesystem::current_path(ec).string());
  if (const char* home = std::getenv("HOME")) add(home);
  add(os::TemporaryDirectory());
  add("/dev/shm");
  return places;
}

std::optional<Rescue> RescueUnsavedBulletin(const AppState& state) {
  if (!HasUnsavedEdits(state)) return std::nullopt;
  const std::vector<std::string> places =
      state.rescue_places.empty() ? RescuePlaces() : state.rescue_places;
  std::string first_failure;
  for (const std::string& dir : places) {
    try {
      const std::string path = WriteRescueFile(dir, state.bulletin);
      return Rescue{
          path,
          std::string(kCommandName) + ": the unsaved bulletin was written to " + QuotedName(path),
          {}};
    } catch (const os::FileError& error) {
      if (first_failure.empty()) {
        first_failure = "error " + std::to_string(error.code()) + " (" +
                        os::DosErrorText(error.code()) + ") on " + QuotedName(error.path());
      }
    }
  }
  if (first_failure.empty())
    return Rescue{"",
                  std::string(kCommandName) +
                      ": the unsaved bulletin could not be written: no directory to write it in",
                  {}};
  std::string tried;
  for (const std::string& dir : places) tried += (tried.empty() ? "" : ", ") + QuotedName(dir);
  return Rescue{"",
                std::string(kCommandName) + ": the unsaved bulletin could not be written: " +
                    first_failure + "; tried " + tried,
                places};
}

std::string KeptPlace(const std::string& path) {
  const std::filesystem::path file(path);
  std::error_code ec;
  const bool here = file.parent_path() == std::filesystem::current_path(ec);
  return here ? file.filename().string() : path;
}

std::string KeptNotice(const std::string& path) {
  return std::string(kCommandName) + ": unsaved text kept in " + QuotedName(KeptPlace(path)) + ".";
}

}  // namespace app
