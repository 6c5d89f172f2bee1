#include "app/rescue.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <utility>

#include "app/quoted_name.h"
#include "app/recovery.h"
#include "app/shell.h"
#include "document/bulletin_file.h"
#include "os/directory_listing.h"
#include "os/file_error.h"
#include "os/new_file.h"
#include "os/path_names.h"

namespace app {
namespace {

// More rescue files than this in one directory means something is wrong
// with it; the search stops rather than run on.
constexpr int kMaxAttempts = 1000;

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == ".") return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// "RESCUE-XXXXXXXX.BUL", the Xs eight random hexadecimal digits.
std::string SharedRescueName() {
  std::random_device rng;
  char name[32];
  std::snprintf(name, sizeof name, "RESCUE-%08X.BUL", rng());
  return name;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `name` is `prefix`, then what `middle` accepts, then ".BUL", in
// any case.
template <typename Middle>
bool NameIs(std::string_view name, std::string_view prefix, Middle middle) {
  constexpr std::string_view kExtension = ".BUL";
  if (name.size() < prefix.size() + kExtension.size()) return false;
  const auto same = [](std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return Upper(x) == y; });
  };
  return same(name.substr(0, prefix.size()), prefix) &&
         same(name.substr(name.size() - kExtension.size()), kExtension) &&
         middle(name.substr(prefix.size(), name.size() - prefix.size() - kExtension.size()));
}

bool AllOf(std::string_view s, bool (*test)(char)) { return std::all_of(s.begin(), s.end(), test); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (Upper(c) >= 'A' && Upper(c) <= 'F'); }
// "-" and eight hexadecimal digits.
bool IsRandomPart(std::string_view s) {
  return s.size() == 9 && s[0] == '-' && AllOf(s.substr(1), IsHex);
}

}  // namespace

std::string RescueFileName(int attempt) {
  return attempt == 0 ? "RESCUE.BUL" : "RESCUE" + std::to_string(attempt) + ".BUL";
}

std::string RecoveryFileName() {
  std::random_device rng;
  char name[32];
  std::snprintf(name, sizeof name, "RECOVERY-%08X.BUL", rng());
  return name;
}

bool IsRecoveryFileName(std::string_view name) { return NameIs(name, "RECOVERY", IsRandomPart); }

bool IsKeptTextFileName(std::string_view name) {
  return IsRecoveryFileName(name) || NameIs(name, "RESCUE", [](std::string_view middle) {
           return AllOf(middle, IsDigit) || IsRandomPart(middle);
         });
}

std::string RescueBytes(const document::Bulletin& bulletin) {
  return document::BulletinFileBytes(bulletin);
}

void RescueBytes(const document::Bulletin& bulletin, std::string& out) {
  document::BulletinFileBytes(bulletin, out);
}

bool HasUnsavedEdits(const AppState& state) {
  // The rescue bytes are empty exactly when every line is.
  return state.bulletin != state.saved_bulletin && document::LastTextLine(state.bulletin) > 0;
}

std::string WriteRescueFile(const std::string& directory, const document::Bulletin& bulletin,
                            std::string_view board_directory) {
  std::string bytes = RescueBytes(bulletin);
  AppendBoardDirectory(bytes, board_directory);
  // In a shared directory (such as /tmp) or another user's, a name could be
  // taken first, or the file read by others.
  const bool shared = os::OthersMayWrite(directory);
  const mode_t mode = shared ? 0600 : 0666;
  std::string path;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    path = JoinPath(directory, shared ? SharedRescueName() : RescueFileName(attempt));
    const os::NewFileOutcome written = os::WriteNewFile(path, bytes, mode);
    if (written.error == 0) return path;
    if (written.step == os::FileOp::kCreate && (written.error == EEXIST || written.error == EISDIR))
      continue;
    os::ThrowFileError(written.error, written.step, path);
  }
  os::ThrowFileError(EEXIST, os::FileOp::kCreate, path);
}

std::vector<RescuePlace> CrashRescuePlaces(const std::vector<std::string>& places) {
  std::vector<RescuePlace> looked_at;
  looked_at.reserve(places.size());
  for (const std::string& dir : places) looked_at.push_back({dir, os::OthersMayWrite(dir)});
  return looked_at;
}

std::vector<RescueCandidate> CrashRescueCandidates(const std::vector<RescuePlace>& places) {
  constexpr int kOwnNames = 100;
  constexpr int kSharedNames = 8;
  std::vector<RescueCandidate> candidates;
  for (const RescuePlace& place : places) {
    if (place.shared) {
      for (int i = 0; i < kSharedNames; ++i) {
        candidates.push_back({JoinPath(place.directory, SharedRescueName()), 0600});
      }
    } else {
      for (int i = 0; i < kOwnNames; ++i)
        candidates.push_back({JoinPath(place.directory, RescueFileName(i)), 0666});
    }
  }
  return candidates;
}

std::function<int()> CrashRescueWaitHook(
    AppState& state, std::vector<RescuePlace> places,
    std::function<void(std::vector<RescueCandidate>)> set_files,
    std::function<void(std::string_view)> set_bytes,
    std::function<void(const std::string&)> set_recovery_file) {
  return [&state, places = std::move(places), set_files = std::move(set_files),
          set_bytes = std::move(set_bytes), set_recovery_file = std::move(set_recovery_file),
          files_set = false, path_changes = 0u, bytes = std::string()]() mutable {
    // The text, then the board directory after it, in the one buffer.
    if (state.bulletin != state.saved_bulletin) {
      RescueBytes(state.bulletin, bytes);
    } else {
      bytes.clear();
    }
    const std::size_t text_size = bytes.size();
    if (text_size > 0) {
      AppendBoardDirectory(bytes, state.recovery.board_directory);
      if (!files_set) {
        set_files(CrashRescueCandidates(places));
        files_set = true;
      }
    }
    set_bytes(bytes);
    // The same text goes to the recovery copy, handed over at a wait once due.
    const int next = KeepRecoveryCopy(state.recovery, std::string_view(bytes).substr(0, text_size),
                                      std::chrono::steady_clock::now());
    // Its path, read only when it changed: not a lock and a copy a key.
    if (state.recovery.writer && state.recovery.writer->PathChanges() != path_changes) {
      path_changes = state.recovery.writer->PathChanges();
      set_recovery_file(RecoveryFilePath(state.recovery));
    }
    return next;
  };
}

std::vector<std::string> RescuePlaces() {
  std::vector<std::string> places;
  const auto add = [&places](std::string dir) {
    if (dir.empty()) return;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (std::find(places.begin(), places.end(), dir) == places.end()) places.push_back(dir);
  };
  // The private place first: a rescue file in the board directory would be
  // a draft beside the bulletins, for anyone to see and publish.
  add(PrivateStateDirectory().value_or(""));
  add(os::CurrentDirectory().value_or(""));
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
  bool over_size_limit = false;
  for (const std::string& dir : places) {
    try {
      const std::string path = WriteRescueFile(dir, state.bulletin, state.recovery.board_directory);
      return Rescue{
          path,
          std::string(kCommandName) + ": the unsaved bulletin was written to " + QuotedName(path),
          {}};
    } catch (const os::FileError& error) {
      if (first_failure.empty()) {
        first_failure = "error " + std::to_string(error.code()) + " (" + error.text() + ") on " +
                        QuotedName(error.path());
        over_size_limit = error.OverSizeLimit();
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
                places, over_size_limit};
}

std::string KeptPlace(const std::string& path) {
  const std::filesystem::path file(path);
  const bool here = file.parent_path() == os::CurrentDirectory().value_or("");
  return here ? file.filename().string() : path;
}

std::string KeptNotice(const std::string& path) {
  return std::string(kCommandName) + ": unsaved text kept in " + QuotedName(KeptPlace(path)) + ".";
}

}  // namespace app
