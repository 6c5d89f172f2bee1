#include "app/rescue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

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
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const std::string path = JoinPath(directory, RescueFileName(attempt));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
  os::ThrowFileError(EEXIST, os::FileOp::kCreate,
                     JoinPath(directory, RescueFileName(kMaxAttempts - 1)));
}

std::optional<Rescue> RescueUnsavedBulletin(const AppState& state) {
  if (!HasUnsavedEdits(state)) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  std::string first_failure;
  for (const std::filesystem::path& dir : {here, std::filesystem::temp_directory_path(ec)}) {
    if (dir.empty()) continue;
    try {
      const std::string path = WriteRescueFile(dir.string(), state.bulletin);
      return Rescue{path,
                    std::string(kCommandName) + ": the unsaved bulletin was written to " + path};
    } catch (const os::FileError& error) {
      if (first_failure.empty()) {
        first_failure = "error " + std::to_string(error.code()) + " (" +
                        os::DosErrorText(error.code()) + ") on " + error.path();
      }
    }
  }
  if (first_failure.empty()) first_failure = "no directory to write it in";
  return Rescue{"", std::string(kCommandName) +
                        ": the unsaved bulletin could not be written: " + first_failure};
}

std::string KeptPlace(const std::string& path) {
  const std::filesystem::path file(path);
  std::error_code ec;
  const bool here = file.parent_path() == std::filesystem::current_path(ec);
  return here ? file.filename().string() : path;
}

std::string KeptNotice(const std::string& path) {
  return std::string(kCommandName) + ": unsaved text kept in " + KeptPlace(path) + ".";
}

}  // namespace app
