// chooser/: the file chooser, a layer above the toolkit (ui/), as it is the
// part of the screens that reads directories: its window, its view of a
// directory and its rules on names.
//
// The file chooser's view of a directory: the entries that match a mask, in
// name order regardless of case, and the details line of a file.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "os/directory_listing.h"

namespace chooser {

// The entries of `directory`, an absolute path, keeping the files that match
// `mask`; nothing when it cannot be opened.
std::optional<os::DirectoryEntries> ReadDirectory(const std::string& directory,
                                                  std::string_view mask);

// Both lists in name order regardless of case, ".." staying first.
void SortEntries(os::DirectoryEntries& entries);

// Orders names regardless of case; names equal but for case in byte order.
bool NameLess(std::string_view a, std::string_view b);

// The details line of a highlighted file, `width` characters wide: its size
// ("1 byte", "1234 bytes") and its modification time (`modified`, broken
// down in local time) right-aligned, its display name in front. The name
// shows whole up to as much as the file list shows of it; where it would be
// cut below that, the size is given short, as ls -h does ("1.2K", "115G"),
// and the name takes what is left.
std::string DetailsText(std::string_view display_name, std::uintmax_t size, const std::tm& modified,
                        int width);

}  // namespace chooser
