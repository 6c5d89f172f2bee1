// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// The copy of a file's old bytes that a rewrite in place writes before it
// touches them: written whole and synced, in constant memory, beside the
// file (".NAME.XXXXXXXX.old") when the directory takes it, otherwise in the
// temporary directory ("wren-slate-NAME.HHHHHHHHHHHHHHHH.XXXXXXXX.old", the
// H digits a hash of the file's absolute name, which say whose copy it is).
// A name too long to take that becomes ".wren-slate.HHHHHHHHHHHHHHHH" beside
// the file, "wren-slate.HHHHHHHHHHHHHHHH" in the temporary directory. It is
// made under a temporary name and then renamed, so that a copy under such a
// name is always whole. A copy that a killed rewrite left, in either place,
// is kept until the next write of the same file succeeds, which removes it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace os {

// Writes a complete copy of the file `fd` (the regular file `target`) and
// syncs it: beside it when the directory takes a file, otherwise in the
// user's temporary directory. Sets `copy` to its path. Returns 0 or the errno
// of the last place tried.
int WriteOldCopy(int fd, const std::string& target, std::string& copy);

// Puts the bytes of the copy at `copy` back into the file `fd`, `size` of
// them, and syncs it. Returns 0 or an errno.
int PutBackOldCopy(const std::string& copy, int fd, off_t size);

// After a write of `target` that succeeded, while its lock is held: removes
// the user's copies of its old content that killed rewrites left, beside it
// and in the temporary directory, which hold nothing the file does not
// supersede. Another directory's file of the same name keeps its copies.
void RemoveOldCopies(const std::string& target);

// The copies of old content that killed rewrites in place left, the user's,
// in the current directory and the temporary directory (there also under the
// names without the hash that earlier versions gave): each may hold the only
// whole old version of its file.
std::vector<std::string> OldCopiesLeft();

}  // namespace os
