// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// What stands under a name: anything at all, a regular file of some size,
// given bytes, the same file as another.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// False for an empty name without asking the system; otherwise true exactly
// when stat() succeeds (a directory counts).
bool FileExists(const std::string& name);

// The size of `name` when it is a regular file (a symbolic link followed),
// or nothing.
std::optional<std::uint64_t> RegularFileSize(const std::string& name);

// Whether `path` is a regular file holding exactly `bytes`; false when it
// cannot be read.
bool FileHolds(const std::string& path, std::string_view bytes);

// Whether two statuses are of one file.
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace os
