// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// Steps on open files that os/'s readers and writers share, each carried
// through interrupted and short system calls.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace os {

// All of `bytes` to `fd` at `offset`, or at its position when `offset` is
// negative, through interrupted and short writes. Returns 0 or an errno
// (ENOSPC when the file takes nothing more).
int WriteAll(int fd, std::string_view bytes, off_t offset = -1);

// Clears O_NONBLOCK, with which a file that is not known to be regular is
// opened so that the open itself cannot wait. Returns 0 or an errno.
int ClearNonBlocking(int fd);

// Makes a new or removed name in the directory of `path` durable. A
// directory that cannot be synced does not make a file's content wrong, so
// this never fails.
void SyncDirectory(const std::string& path);

}  // namespace os
