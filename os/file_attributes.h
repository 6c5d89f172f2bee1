// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// What a file is besides its bytes and that a new file replacing it must
// take over, so that no one reads through the new one what the old one
// would not have shown them: its owner, group, extended attributes (its ACL
// among them) and permission bits.
#pragma once

#include <sys/stat.h>

namespace os {

// Gives the new file `fd` the owner, the group, the extended attributes and
// the permission bits of the old one, open as `old_fd` with status `old`;
// false when the system does not allow it (the new file then may have some
// of them and not others).
bool CopyAttributes(int fd, int old_fd, const struct stat& old);

}  // namespace os
