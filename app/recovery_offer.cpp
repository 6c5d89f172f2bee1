#include "app/recovery_offer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "app/rescue.h"
#include "document/bulletin_file.h"
#include "editor/wrap_rules.h"
#include "os/directory_listing.h"
#include "os/durable_copy.h"
#include "os/file_error.h"
#include "os/input_file.h"
#include "os/old_copy.h"
#include "ui/display_name.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace app {
namespace {

// The widest line of the window's text.
constexpr int kLineWidth = 56;
// A recovery or rescue file holds at most 100 lines and a path; more is no
// file of ours.
constexpr std::size_t kMaxBytes = 64 * 1024;

std::string JoinPath(const std::string& directory, const std::string& name) {
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The name a temporary file of a DurableCopy of a recovery file has, or
// false: ".RECOVERY-XXXXXXXX.BUL.tmp".
bool IsRecoveryTemporaryName(std::string_view name) {
  constexpr std::string_view kTail = ".tmp";
  if (name.size() < 2 + kTail.size() || name.front() != '.' ||
      name.substr(name.size() - kTail.size()) != kTail) {
    return false;
  }
  return IsRecoveryFileName(name.substr(1, name.size() - 1 - kTail.size()));
}

// Up to kMaxBytes of the file, or nothing when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  try {
    os::InputFile file = os::InputFile::Open(path);
    std::string bytes;
    for (std::string_view chunk = file.Buffered(); !chunk.empty() && bytes.size() < kMaxBytes;
         chunk = file.Buffered()) {
      bytes.append(chunk);
      file.Consume(chunk.size());
    }
    file.Close();
    return bytes;
  } catch (const os::FileError&) {
    return std::nullopt;
  }
}

std::string LocalTime(std::time_t when) {
  std::tm tm{};
  char text[32] = "";
  if (::localtime_r(&when, &tm) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
  return text;
}

enum class Choice { kLoad, kLater, kDiscard };

Choice Ask(ui::Toolkit& toolkit, const FoundRecovery& found) {
  const std::string file =
      "  " +
      ui::ShortenInMiddle(ui::DisplayName(JoinPath(found.directory, found.name)), kLineWidth - 2);
  // A file from an earlier version names no board directory.
  const std::string board =
      "  " + (found.board_directory.empty()
                  ? std::string("(not recorded)")
                  : ui::ShortenInMiddle(ui::DisplayName(found.board_directory), kLineWidth - 2));
  std::vector<std::string> lines;
  if (found.rescue) {
    lines = {"A session that ended over unsaved text kept it in", file, "It ran in", board,
             "and kept its text at " + LocalTime(found.modified) + "."};
  } else {
    lines = {"A session that ended without saving left text, kept in", file, "It ran in", board,
             "and its text last changed " + LocalTime(found.modified) + "."};
  }
  for (;;) {
    const int key = ui::ShowMessageBox(toolkit, "Unsaved text found", lines,
                                       "L: load it   Esc: later   D: discard it");
    if (key == 'l' || key == 'L') return Choice::kLoad;
    if (key == ui::key::kEsc) return Choice::kLater;
    if (key == 'd' || key == 'D') {
      const int sure = ui::ShowMessageBox(toolkit, "Discard unsaved text",
                                          {"The text will be gone for good.", "",
                                           "D again: discard it.", "Any other key: keep it."},
                                          "");
      if (sure == 'd' || sure == 'D') return Choice::kDiscard;
    }
  }
}

}  // namespace

std::vector<FoundRecovery> FindRecoveryFiles(const std::vector<std::string>& places,
                                             const std::string& private_directory) {
  std::vector<FoundRecovery> found;
  std::vector<std::string> looked_at;
  for (const std::string& place : places) {
    if (std::find(looked_at.begin(), looked_at.end(), place) != looked_at.end()) continue;
    looked_at.push_back(place);
    const bool rescues_too = !private_directory.empty() && place == private_directory;
    const std::optional<os::DirectoryEntries> entries =
        os::ReadDirectory(place, [rescues_too](std::string_view name) {
          return (rescues_too ? IsKeptTextFileName(name) : IsRecoveryFileName(name)) ||
                 IsRecoveryTemporaryName(name);
        });
    if (!entries) continue;
    for (const std::string& name : entries->files) {
      const std::string path = JoinPath(place, name);
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
          os::HeldByAnInstance(path)) {
        continue;
      }
      if (!IsRecoveryFileName(name) && !IsRecoveryTemporaryName(name)) {
        // A rescue file: whole by making, never emptied, kept until the
        // operator says; offered even when it cannot be read now.
        if (st.st_size > 0) {
          const std::optional<std::string> bytes = ReadSmallFile(path);
          found.push_back(
              {place, name, true, bytes ? BoardDirectoryIn(*bytes) : std::string(), st.st_mtime});
        }
        continue;
      }
      if (IsRecoveryTemporaryName(name) || st.st_size == 0) {
        ::unlink(path.c_str());
        continue;
      }
      const std::optional<std::string> bytes = ReadSmallFile(path);
      if (!bytes) continue;
      found.push_back({place, name, false, BoardDirectoryIn(*bytes), st.st_mtime});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const FoundRecovery& a, const FoundRecovery& b) {
    return a.modified > b.modified;
  });
  return found;
}

bool OfferRecoveries(AppState& state) {
  if (state.recovery.places.empty()) return false;
  // Copies of old content that killed rewrites in place left: reported, the
  // operator's to keep or remove.
  if (const std::vector<std::string> copies = os::OldCopiesLeft(); !copies.empty()) {
    std::vector<std::string> lines = {"A rewrite of a file in place was cut short; a copy of",
                                      "its old text, whole, is kept in:"};
    for (std::size_t i = 0; i < copies.size() && i < 6; ++i)
      lines.push_back("  " + ui::ShortenInMiddle(ui::DisplayName(copies[i]), kLineWidth - 2));
    if (copies.size() > 6)
      lines.push_back("  and " + std::to_string(copies.size() - 6) + " others");
    lines.push_back("");
    lines.push_back("Each goes with its own file's next Save.");
    ui::ShowMessageBox(state.toolkit, "Old copies kept", lines);
  }
  for (const FoundRecovery& found :
       FindRecoveryFiles(state.recovery.places, state.recovery.private_directory)) {
    const Choice choice = Ask(state.toolkit, found);
    if (choice == Choice::kLater) continue;
    // Taken over first, so that no other instance starting now acts on it:
    // a rescue file by its rename to a recovery file's name, which only one
    // can make.
    std::string name = found.name;
    if (found.rescue) {
      name = RecoveryFileName();
      if (::rename(JoinPath(found.directory, found.name).c_str(),
                   JoinPath(found.directory, name).c_str()) != 0) {
        name.clear();
      }
    }
    std::optional<os::DurableCopy> taken =
        name.empty() ? std::nullopt : os::DurableCopy::Adopt(found.directory, name);
    if (!taken) {
      ui::ShowMessageBox(state.toolkit, "Unsaved text found",
                         {"Another instance has taken it over meanwhile."});
      continue;
    }
    if (choice == Choice::kDiscard) {
      taken->Remove();
      continue;
    }
    document::Bulletin loaded;
    try {
      document::ReadBulletinFile(taken->path(), loaded);
    } catch (const os::FileError& error) {
      ui::ShowMessageBox(state.toolkit, "Error",
                         {"Error " + std::to_string(error.code()) + ": " + error.text(),
                          "Could not read it; it stays for the next start."});
      continue;
    }
    editor::RewrapAll(loaded.lines);
    state.bulletin = loaded;
    // No file of the board holds it: it is unsaved.
    document::ClearBulletin(state.saved_bulletin);
    // This instance's own copy from now on, rewritten at the first wait
    // with this session's directory.
    TakeOverRecoveryFile(state.recovery, std::move(*taken));
    return true;
  }
  return false;
}

}  // namespace app
