// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// The hidden temporary files that a replacement, or a copy of old content,
// is written under before it takes its name (".wren-slate-XXXXXXXX.tmp").
// Each is locked from the moment it is made (an open file description lock)
// until it is renamed or removed, so that a later writer tells one in
// progress from one that a killed run left behind.
#pragma once

#include <sys/types.h>

#include <string>

namespace os {

// How many random names are tried before a name is given up as taken.
inline constexpr int kTemporaryNameAttempts = 100;

// A fresh temporary file beside `target`, created with `mode` less the
// umask, and locked: its descriptor, with `temp` set to its name, or -1 with
// errno set. The name is short whatever the target's, so that any name that
// fits the directory can be replaced.
int CreateTemporary(const std::string& target, mode_t mode, std::string& temp);

// Removes the temporary files beside `target` that a killed run left: named
// as CreateTemporary names them, regular files of the user's, and locked by
// no run still writing one.
void RemoveStaleTemporaries(const std::string& target);

}  // namespace os
