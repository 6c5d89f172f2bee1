// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// A directory made where one is wanted.
#pragma once

#include <string>

namespace os {

// Makes the directory `path` (0777 less the umask) unless a directory of
// that name is there already. Throws FileError (create).
void MakeDirectory(const std::string& path);

}  // namespace os
