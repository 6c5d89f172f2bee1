// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// The parts of a file's name, the names os/ makes up, the user's temporary
// directory, and which symbolic links a name may be followed through.
#pragma once

#include <string>
#include <string_view>

namespace os {

// Everything up to and including the last slash; empty for a bare name.
std::string DirectoryPrefix(const std::string& path);
// Everything after the last slash.
std::string BaseName(const std::string& path);
// The directory that holds `path`: its prefix, or "." for a bare name.
std::string DirectoryOf(const std::string& path);
// `dir` with a slash at its end, unless it is empty.
std::string WithSlash(std::string dir);

// The user's temporary directory: $TMPDIR when set, otherwise /tmp.
std::string TemporaryDirectory();

// Eight hexadecimal digits that no one can guess, for a name of its own.
std::string RandomPart();
// Whether `part` is one RandomPart gives.
bool IsRandomPart(std::string_view part);

// Follows symbolic links from `path` to the first name that is not one, and
// sets `resolved` to it; that name may not exist yet (a dangling link names
// the file to create). A link stays a link: its target is what is read or
// written. Returns 0 or an errno: ELOOP for a chain too long, and EACCES
// where the system's rule for sticky world-writable directories (such as
// /tmp) forbids the link, whatever the system's setting: a link there is
// followed only when it belongs to the user or to the directory's owner.
// Whoever opens `resolved` opens it without following a link.
int FollowLinks(const std::string& path, std::string& resolved);

}  // namespace os
