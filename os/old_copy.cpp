#include "os/old_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <string_view>
#include <utility>

#include "os/descriptor.h"
#include "os/page_buffer.h"
#include "os/path_names.h"
#include "os/temporary_file.h"

namespace os {
namespace {

// The longest name of one directory entry.
constexpr std::size_t kNameMax = NAME_MAX;
constexpr std::size_t kCopyBufferSize = 64 * 1024;

// Copies the bytes of `from` from `offset` on to `to` at the same offsets,
// in constant memory. Returns 0 or an errno.
int CopyBytes(int from, int to) {
  PageBuffer buffer(kCopyBufferSize);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(from, buffer.data(), kCopyBufferSize, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(buffer.data()),
                                 static_cast<std::size_t>(n));
    if (const int err = WriteAll(to, bytes, offset); err != 0) {
      return err;
    }
    offset += n;
  }
}

// A name for a copy of the old content of the file `base`, in the directory
// `directory_prefix`: `lead` + `base` + ".XXXXXXXX.old", or where that is
// too long for a name, ".wren-slate.XXXXXXXX.old".
std::string CopyName(const std::string& directory_prefix, const std::string& lead,
                     const std::string& base) {
  // Built by appending: g++ 12 at -O3 gives a false -Wrestrict on "x" + string.
  std::string tail = ".";
  tail.append(RandomPart()).append(".old");
  std::string name = directory_prefix;
  if (lead.size() + base.size() + tail.size() <= kNameMax) {
    name.append(lead).append(base);
  } else {
    name.append(".wren-slate");
  }
  return name.append(tail);
}

// Whether `name` is one CopyName gives: `lead`, a name of at least one
// byte (`base` when not empty), "." eight hexadecimal digits ".old".
bool IsCopyName(std::string_view name, std::string_view lead, std::string_view base = {}) {
  constexpr std::size_t kTail = 1 + 8 + 4;  // ".XXXXXXXX.old"
  if (name.size() <= lead.size() + kTail || name.substr(0, lead.size()) != lead) return false;
  const std::string_view middle = name.substr(lead.size(), name.size() - lead.size() - kTail);
  if (!base.empty() && middle != base) return false;
  const std::string_view tail = name.substr(name.size() - kTail);
  return tail[0] == '.' && tail.substr(9) == ".old" && IsRandomPart(tail.substr(1, 8));
}

// The user's regular files in `directory_prefix` ("" for the current
// directory) whose names `wanted` accepts.
std::vector<std::string> UsersFilesIn(const std::string& directory_prefix,
                                      const std::function<bool(std::string_view)>& wanted) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(directory_prefix.empty() ? "." : directory_prefix.c_str());
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    if (!wanted(entry->d_name)) continue;
    const std::string path = directory_prefix + entry->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
      found.push_back(path);
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

int WriteOldCopy(int fd, const std::string& target, std::string& copy) {
  std::string temp_dir = TemporaryDirectory();
  if (temp_dir.back() != '/') temp_dir += '/';
  const std::string base = BaseName(target);
  // Beside it ".NAME.XXXXXXXX.old", in the temporary directory
  // "wren-slate-NAME.XXXXXXXX.old". It is written under a temporary name
  // first, so that a copy under such a name is always whole.
  const std::pair<std::string, std::string> places[] = {{DirectoryPrefix(target), "."},
                                                        {temp_dir, "wren-slate-"}};
  int err = 0;
  for (const auto& [prefix, lead] : places) {
    std::string temp;
    const int out = CreateTemporary(prefix + base, 0600, temp);
    if (out < 0) {
      err = errno;
      continue;
    }
    err = CopyBytes(fd, out);
    if (err == 0 && ::fsync(out) != 0) err = errno;
    if (::close(out) != 0 && err == 0) err = errno;
    for (int attempt = 0; err == 0 && attempt < kTemporaryNameAttempts; ++attempt) {
      copy = CopyName(prefix, lead, base);
      int moved = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE);
      if (moved != 0 && errno == EINVAL) {
        // A file system that cannot rename without replacing: a second name,
        // which never replaces either, then the first one goes.
        moved = ::link(temp.c_str(), copy.c_str());
        if (moved == 0) ::unlink(temp.c_str());
      }
      if (moved == 0) {
        SyncDirectory(copy);
        return 0;
      }
      if (errno != EEXIST) err = errno;
    }
    if (err == 0) err = EEXIST;
    ::unlink(temp.c_str());
  }
  copy.clear();
  return err;
}

int PutBackOldCopy(const std::string& copy, int fd, off_t size) {
  const int in = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  int err = CopyBytes(in, fd);
  ::close(in);
  struct stat st {};
  if (err == 0 && ::fstat(fd, &st) != 0) err = errno;
  if (err == 0 && st.st_size != size && ::ftruncate(fd, size) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  return err;
}

void RemoveOldCopies(const std::string& target) {
  const std::string base = BaseName(target);
  for (const std::string& path : UsersFilesIn(DirectoryPrefix(target), [&](std::string_view name) {
         return IsCopyName(name, ".", base);
       })) {
    ::unlink(path.c_str());
  }
}

std::vector<std::string> OldCopiesLeft() {
  std::vector<std::string> found = UsersFilesIn(
      "", [](std::string_view name) { return name.front() == '.' && IsCopyName(name, "."); });
  for (std::string& path : UsersFilesIn(WithSlash(TemporaryDirectory()), [](std::string_view name) {
         return IsCopyName(name, "wren-slate-");
       })) {
    found.push_back(std::move(path));
  }
  return found;
}

}  // namespace os
