// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// Keeping the operator's text: text that no file holds is unsaved, and
// when the session ends (a quit, a hang-up, the end of the terminal's input,
// a signal asking the program to stop) it goes to a new .BUL file that Load
// reads like any bulletin. After the text the file names the board
// directory the session ran in, as a recovery file does (recovery.h): 0x1A,
// which ends a bulletin's text for every reader, the directory and a NUL.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "document/bulletin.h"

namespace app {

// The name of the rescue file for the given attempt: "RESCUE.BUL" for 0,
// then "RESCUE1.BUL", "RESCUE2.BUL", ...
std::string RescueFileName(int attempt);

// "RECOVERY-XXXXXXXX.BUL", the Xs eight random hexadecimal digits: the name
// of a running instance's recovery file.
std::string RecoveryFileName();

// Whether `name` (without a directory) is one the program gives its rescue
// files (RescueFileName's, or "RESCUE-XXXXXXXX.BUL") or its recovery files,
// in any case: copies of unsaved text, not bulletins to publish.
bool IsKeptTextFileName(std::string_view name);
bool IsRecoveryFileName(std::string_view name);

// The text of the rescue file: the bytes of a .BUL file, lines 1 to the
// last non-empty one, each followed by CR LF.
std::string RescueBytes(const document::Bulletin& bulletin);
// The same bytes in `out`, which they replace, reusing its memory.
void RescueBytes(const document::Bulletin& bulletin, std::string& out);

// True when the bulletin holds text and differs from `saved_bulletin`, the
// bulletin as the last file written or loaded holds it.
bool HasUnsavedEdits(const AppState& state);

// Creates a new rescue file in `directory` and writes the bulletin's rescue
// bytes to it, then `board_directory` after them, flushed to the disk. In
// the user's own directory the name is the first of RescueFileName's that
// does not exist yet, and the mode 0666 less the umask, as for any saved
// file. In a directory that others may write (/tmp, another user's) the name
// is "RESCUE-XXXXXXXX.BUL" with a random part, which no one can take first,
// and the mode 0600. Either way the file is created exclusively and never
// through a link, so that no file is ever overwritten, even by a race.
// Returns the path written. Throws os::FileError; a partly written file is
// removed.
std::string WriteRescueFile(const std::string& directory, const document::Bulletin& bulletin,
                            std::string_view board_directory);

// Where a rescue file may go, in the order tried: the private state
// directory (PrivateStateDirectory, recovery.h), then the current directory,
// $HOME, the temporary directory ($TMPDIR or /tmp) and /dev/shm, each once.
std::vector<std::string> RescuePlaces();

// A place a crash may write a rescue file in, and whether others may write
// there too (WriteRescueFile's question), as found when it was looked at.
struct RescuePlace {
  std::string directory;
  bool shared;
};

// The places in turn, each looked at now.
std::vector<RescuePlace> CrashRescuePlaces(const std::vector<std::string>& places);

// A rescue file that a crash may write, prepared beforehand: the handler of
// a crash can only create and write, so the names are worked out before.
struct RescueCandidate {
  std::string path;
  unsigned mode;  // 0666 in the user's own directory, 0600 in a shared one
};

// For each place in turn, the names WriteRescueFile would try there (the
// first hundred in the user's own directory, a few random ones in a shared
// one).
std::vector<RescueCandidate> CrashRescueCandidates(const std::vector<RescuePlace>& places);

// The terminal's wait hook for a session on `state`: each time the program
// is about to wait for an event it hands `set_bytes` the bytes of the rescue
// file a crash is to write: the rescue bytes of a bulletin unlike the one
// saved, then state.recovery.board_directory as WriteRescueFile writes it
// (empty when there is no text: HasUnsavedEdits says the same, as a
// bulletin without text has no bytes). The first time there are bytes it
// hands `set_files` the files WriteRescueFile would try in `places`
// (CrashRescueCandidates) before them, so that a session that never has any
// text does not pay for the names. The bytes are made anew at every wait,
// once, in memory kept from one to the next. Their text goes to the
// session's recovery copy (KeepRecoveryCopy, recovery.h); `set_recovery_file`
// hears its path as soon as it is known, before the file is made, and again
// should it move. The hook returns the
// milliseconds until it wants to run again (-1: not before the next
// event).
std::function<int()> CrashRescueWaitHook(
    AppState& state, std::vector<RescuePlace> places,
    std::function<void(std::vector<RescueCandidate>)> set_files,
    std::function<void(std::string_view)> set_bytes,
    std::function<void(const std::string&)> set_recovery_file);

struct Rescue {
  std::string path;                // the file written; empty when none could be
  std::string message;             // the line for standard error: where it went, or why not
  std::vector<std::string> tried;  // when none could be: the directories tried
  bool over_size_limit = false;    // when none could be: the file-size limit stopped the first
};

// What the program does when the session ends: with unsaved edits, writes
// the rescue file in the first of the places that takes it
// (state.rescue_places, or RescuePlaces() when that is empty), naming
// state.recovery.board_directory, and says where it went or why it failed;
// nothing when there was nothing to save.
std::optional<Rescue> RescueUnsavedBulletin(const AppState& state);

// Where a rescue file written at `path` is, for the operator: the name
// alone when the file stands in the current directory, its whole path
// otherwise.
std::string KeptPlace(const std::string& path);

// The line below the farewell for a rescue file written at `path`:
// "wren-slate: unsaved text kept in RESCUE.BUL.", the name alone when the
// file stands in the current directory, its whole path otherwise.
std::string KeptNotice(const std::string& path);

}  // namespace app
