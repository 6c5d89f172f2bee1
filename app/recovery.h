// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// The recovery copy: while the bulletin holds text that no saved file holds,
// a copy of it is kept on the disk, so that even a kill that no handler sees
// (SIGKILL, the OOM killer, a power cut) loses at most its last seconds. It
// is handed over at a wait for input, 1 to 1.5 seconds after the first
// change not yet kept and never more than once a second, to a thread that writes it
// whole each time (recovery_writer.h, os::DurableCopy), in a private directory:
// $XDG_STATE_HOME/wren-slate, by default ~/.local/state/wren-slate. It is emptied once the text is
// saved and removed at a clean quit; what a killed instance left is offered at the next start
// (recovery_offer.h).
//
// A recovery file holds the bytes of a .BUL file, then 0x1A (which ends a
// bulletin's text for every reader) and the board directory the instance
// ran in, ended by a NUL; an emptied one holds nothing.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/recovery_writer.h"
#include "os/durable_copy.h"

namespace app {

using SteadyTime = std::chrono::steady_clock::time_point;

// A change is handed over to be written at the first wait for input a second
// or more after it was first seen (so no more than once a second while
// typing goes on, and with no wake-up of its own while keys keep coming),
// and at the latest a second and a half after: a wait that sees no key by
// then ends for it.
inline constexpr std::chrono::milliseconds kRecoveryDelay{1000};
inline constexpr std::chrono::milliseconds kRecoveryDeadline{1500};

// $XDG_STATE_HOME/wren-slate when that variable is an absolute path (the XDG
// base directory rule: a relative one is ignored), else
// $HOME/.local/state/wren-slate; empty when neither can be told.
std::string StateDirectoryFor(const char* xdg_state_home, const char* home);

// The state directory of StateDirectoryFor(the environment's), made when
// missing (0700, with the parents it lacks), when it is a directory of the
// user's own that no one else may write; nothing otherwise.
std::optional<std::string> PrivateStateDirectory();

// Where recovery files go, in the order tried: the rescue places
// (RescuePlaces), the private state directory first.
std::vector<std::string> RecoveryPlaces();

// The bytes of a recovery file for `text` (a .BUL file's bytes, not empty)
// written in `board_directory`; and the board directory that such bytes name
// (empty when they name none).
std::string RecoveryFileBytes(std::string_view text, std::string_view board_directory);
std::string BoardDirectoryIn(std::string_view bytes);
// Appends to `bytes` (a .BUL file's bytes) what follows the text in such a
// file: 0x1A, `board_directory` and a NUL. Rescue files end in the same way.
void AppendBoardDirectory(std::string& bytes, std::string_view board_directory);

// One instance's recovery copy, kept by the program-wide state.
struct Recovery {
  // Where it may go; empty: no recovery copy is kept (the default, and
  // tests' unless they name a place).
  std::vector<std::string> places;
  // The private state directory, whose rescue files the start offers too;
  // empty when there is none.
  std::string private_directory;
  std::string board_directory;  // the current directory at start
  // Made at the first copy; then the instance's file, whose thread writes.
  std::unique_ptr<RecoveryWriter> writer;
  std::string written;                      // the text last handed over (empty: none, or saved)
  std::optional<SteadyTime> pending_since;  // when a change not written was first seen
};

// At a wait for input, with `text` the bytes of the unsaved text (empty when
// there is none): hands the copy to the writer when a change is due (the
// writer creates it in the first place that takes it). Never waits for the
// disk. Returns the milliseconds until it wants to be called again, or -1
// when nothing waits to be handed over.
int KeepRecoveryCopy(Recovery& recovery, std::string_view text, SteadyTime now);

// The path of the instance's recovery file, known from the first copy
// handed over, before the file is made (RecoveryWriter::Path); empty
// before.
std::string RecoveryFilePath(const Recovery& recovery);

// A killed instance's recovery file, taken over at start (its text is the
// bulletin now): the session's own from here on, rewritten with this
// session's directory at the first copy due.
void TakeOverRecoveryFile(Recovery& recovery, os::DurableCopy copy);

// The session ended and its text is in a file (or there was none): the
// recovery file goes.
void EndRecovery(Recovery& recovery);

}  // namespace app
