// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// Directories: reading one by path, never by changing the process's current
// directory, and cheaply enough for directories of a hundred thousand
// entries (one pass over the names, a look at an entry's inode only where
// the directory does not say what it is); who may write in one; the current
// directory.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

struct DirectoryEntries {
  // The names of the files (anything but a directory) that were kept.
  std::vector<std::string> files;
  // The names of the subdirectories, ".." first unless the directory is "/".
  // Hidden ones (a name beginning with a dot) are left out.
  std::vector<std::string> directories;
};

// The entries of `directory`, an absolute path, in the directory's own
// order, keeping only the files whose name `keep_file` accepts; nothing when
// the directory cannot be opened. An entry that cannot be examined is taken
// for a file.
std::optional<DirectoryEntries> ReadDirectory(
    const std::string& directory, const std::function<bool(std::string_view)>& keep_file);

struct FileDetails {
  std::uintmax_t size = 0;
  std::time_t modified = 0;
};

// Size and modification time of the file at `path`; nothing when the system
// cannot tell.
std::optional<FileDetails> ReadFileDetails(const std::string& path);

// Whether `path` names a directory, a symbolic link to one included.
bool IsDirectory(const std::string& path);

// The one entry of `directory` whose name is `name` with ASCII letters in
// any case ("beta.bul" for "BETA.BUL"); nothing when there is none, when
// there are several, or when the directory cannot be read.
std::optional<std::string> FindNameInAnyCase(const std::string& directory, std::string_view name);

// The first entry of `directory`, in the directory's own order, whose name
// is `name` with ASCII letters in any case; nothing when there is none or the
// directory cannot be read.
std::optional<std::string> FirstNameInAnyCase(const std::string& directory, std::string_view name);

// Whether someone besides the user may write in `directory` (its group or
// others have write permission, or it belongs to someone else), so that a
// name there could be taken first. False when it cannot be examined (an
// empty name is the current directory).
bool OthersMayWrite(const std::string& directory);

// The absolute path of the current directory; nothing when the system cannot
// tell (it was removed, or a directory above it cannot be searched).
std::optional<std::string> CurrentDirectory();

}  // namespace os
