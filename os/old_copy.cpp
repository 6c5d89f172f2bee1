#include "os/old_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "os/descriptor.h"
#include "os/directory_listing.h"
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

// Sixteen hexadecimal digits that stand for the file `target`: the 64-bit
// FNV-1a hash of its absolute name, its directory resolved, so that every
// name of the same directory gives the same digits.
std::string OwnerPart(const std::string& target) {
  std::string absolute;
  if (char* dir = ::realpath(DirectoryOf(target).c_str(), nullptr)) {
    absolute = WithSlash(dir) + BaseName(target);
    std::free(dir);
  } else if (target.front() == '/') {
    absolute = target;
  } else {
    const std::optional<std::string> cwd = CurrentDirectory();
    absolute = cwd ? WithSlash(*cwd) + target : target;
  }
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const unsigned char c : absolute) {
    hash ^= c;
    hash *= 0x100000001b3u;
  }
  char part[17];
  std::snprintf(part, sizeof part, "%016" PRIx64, hash);
  return part;
}

// What comes before ".XXXXXXXX.old" in the names of the copies of the file
// `base` (whose OwnerPart is `owner`) in one place: beside the file ".NAME",
// in the temporary directory "wren-slate-NAME.HHHHHHHHHHHHHHHH" (H: the
// owner's digits), since there the name must also say which directory's
// NAME it copied. For a name too long to take that, `fallback`:
// ".wren-slate.HHHHHHHHHHHHHHHH" beside it, "wren-slate.HHHHHHHHHHHHHHHH"
// in the temporary directory.
struct Stems {
  std::string usual;
  std::string fallback;
};

Stems BesideStems(const std::string& base, const std::string& owner) {
  return {"." + base, ".wren-slate." + owner};
}

Stems TemporaryStems(const std::string& base, const std::string& owner) {
  std::string usual = "wren-slate-";
  usual.append(base).append(".").append(owner);
  return {usual, "wren-slate." + owner};
}

// ".XXXXXXXX.old"
constexpr std::size_t kTail = 1 + 8 + 4;

// A name for a copy in the directory `directory_prefix`: its stem, then
// ".XXXXXXXX.old".
std::string CopyName(const std::string& directory_prefix, const Stems& stems) {
  // Built by appending: g++ 12 at -O3 gives a false -Wrestrict on "x" + string.
  std::string tail = ".";
  tail.append(RandomPart()).append(".old");
  std::string name = directory_prefix;
  name.append(stems.usual.size() + kTail <= kNameMax ? stems.usual : stems.fallback);
  return name.append(tail);
}

// The stem of `name`, a copy's name: what comes before ".XXXXXXXX.old";
// empty when `name` is no copy's name.
std::string_view StemOf(std::string_view name) {
  if (name.size() <= kTail) return {};
  const std::string_view tail = name.substr(name.size() - kTail);
  if (tail[0] != '.' || tail.substr(9) != ".old" || !IsRandomPart(tail.substr(1, 8))) return {};
  return name.substr(0, name.size() - kTail);
}

// Whether `name` is a copy's whose stem is one of `stems`.
bool IsCopyOf(std::string_view name, const Stems& stems) {
  const std::string_view stem = StemOf(name);
  return !stem.empty() && (stem == stems.usual || stem == stems.fallback);
}

// Whether `name` is a copy's whose stem is `lead` and at least one more byte.
bool IsCopyUnder(std::string_view name, std::string_view lead) {
  const std::string_view stem = StemOf(name);
  return stem.size() > lead.size() && stem.substr(0, lead.size()) == lead;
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
  const std::string owner = OwnerPart(target);
  // Written under a temporary name first, so that a copy under a copy's
  // name is always whole.
  const std::pair<std::string, Stems> places[] = {
      {DirectoryPrefix(target), BesideStems(base, owner)}, {temp_dir, TemporaryStems(base, owner)}};
  int err = 0;
  for (const auto& [prefix, stems] : places) {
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
      copy = CopyName(prefix, stems);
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
  const std::string owner = OwnerPart(target);
  const Stems beside = BesideStems(base, owner);
  const Stems temporary = TemporaryStems(base, owner);
  std::vector<std::string> copies = UsersFilesIn(
      DirectoryPrefix(target), [&](std::string_view name) { return IsCopyOf(name, beside); });
  for (std::string& path :
       UsersFilesIn(WithSlash(TemporaryDirectory()),
                    [&](std::string_view name) { return IsCopyOf(name, temporary); })) {
    copies.push_back(std::move(path));
  }
  for (const std::string& path : copies) ::unlink(path.c_str());
}

// In the temporary directory, the names without the owner's digits that
// earlier versions gave are found too: "wren-slate-NAME.XXXXXXXX.old" and
// ".wren-slate.XXXXXXXX.old".
std::vector<std::string> OldCopiesLeft() {
  std::vector<std::string> found =
      UsersFilesIn("", [](std::string_view name) { return IsCopyUnder(name, "."); });
  for (std::string& path : UsersFilesIn(WithSlash(TemporaryDirectory()), [](std::string_view name) {
         return IsCopyUnder(name, "wren-slate-") || IsCopyUnder(name, "wren-slate.") ||
                StemOf(name) == ".wren-slate";
       })) {
    found.push_back(std::move(path));
  }
  return found;
}

}  // namespace os
