// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// At start, the recovery files that killed instances left (recovery.h), and
// the rescue files in the private state directory, are offered, one window
// each: Load makes one the bulletin, unsaved; Later
// leaves it for the next start; Discard removes it once a second key
// confirms. Nothing is removed without the operator's word but files that
// hold nothing.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "app/app_state.h"

namespace app {

struct FoundRecovery {
  std::string directory;
  std::string name;
  bool rescue = false;          // a rescue file (rescue.h), not a recovery file
  std::string board_directory;  // where its instance ran; empty when not told
  std::time_t modified = 0;     // the time of its last change
};

// The recovery files in `places` that are the user's, hold text and that no
// running instance holds, the newest first. On the way it removes the user's
// emptied ones (their text was saved) and the temporary files of writes that
// a kill cut short, when no instance holds them: they hold nothing to keep.
// The user's rescue files in `private_directory` (when not empty) are listed
// too, as they are, each with the board directory it names.
std::vector<FoundRecovery> FindRecoveryFiles(const std::vector<std::string>& places,
                                             const std::string& private_directory = {});

// First reports the copies of old content that killed rewrites in place
// left (os::OldCopiesLeft), then offers each of
// FindRecoveryFiles(state.recovery.places,
// state.recovery.private_directory) in turn, until one is loaded. True when
// one was: it is the bulletin now, unsaved, and this instance's recovery
// file (a rescue file is renamed to become one, so that it is never both).
// Nothing at all when state.recovery.places is empty.
bool OfferRecoveries(AppState& state);

}  // namespace app
