// Reading a directory for the file chooser: by path, never by changing the
// process's current directory, and cheaply enough for directories of a
// hundred thousand entries (one pass over the names, a look at an entry's
// inode only where the directory does not say what it is, one sort).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct DirectoryEntries {
  // The names of the files (anything but a directory) that match the mask.
  std::vector<std::string> files;
  // The names of the subdirectories, ".." first unless the directory is "/".
  // Hidden ones (a name beginning with a dot) are left out.
  std::vector<std::string> directories;
};

// The entries of `directory`, an absolute path; nothing when it cannot be
// opened. An entry that cannot be examined is listed as a file.
std::optional<DirectoryEntries> ReadDirectory(const std::string& directory, std::string_view mask);

// Both lists in name order regardless of case, ".." staying first.
void SortEntries(DirectoryEntries& entries);

// Orders names regardless of case; names equal but for case in byte order.
bool NameLess(std::string_view a, std::string_view b);

struct FileDetails {
  std::uintmax_t size = 0;
  std::time_t modified = 0;
};

// Size and modification time of the file at `path`; nothing when the system
// cannot tell.
std::optional<FileDetails> ReadFileDetails(const std::string& path);

// The details line of a highlighted file, `width` characters at most: its
// size in bytes and its modification time (`modified`, broken down in local
// time) right-aligned, its display name in front as far as it fits.
std::string DetailsText(std::string_view display_name, std::uintmax_t size, const std::tm& modified,
                        int width);

}  // namespace ui
