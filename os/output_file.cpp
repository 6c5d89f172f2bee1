#include "os/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "os/directory_listing.h"
#include "os/durable_copy.h"
#include "os/ending_signal.h"

namespace os {
namespace {

// True when the directory part of `path` exists (the current directory for
// a bare name), so ENOENT means the file alone is missing.
bool ParentExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    // The current directory may have been removed while it was current.
    struct stat here {};
    return ::stat(".", &here) == 0 && here.st_nlink > 0;
  }
  return IsDirectory(slash == 0 ? "/" : path.substr(0, slash));
}

// Clears O_NONBLOCK, with which a file that is not known to be regular is
// opened so that the open itself cannot wait. Returns 0 or an errno.
int ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) return errno;
  return 0;
}

}  // namespace

int WriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                 : ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    if (offset >= 0) offset += n;
  }
  return 0;
}

FileError::FileError(int code, FileOp op, std::string path, std::string detail)
    : std::runtime_error(DosErrorText(code) + " (" + FileOpName(op) + ")"),
      code_(code),
      op_(op),
      path_(std::move(path)),
      detail_(std::move(detail)),
      text_(DosErrorText(code)) {}

FileError::FileError(int code, int err, FileOp op, std::string path)
    : std::runtime_error((err == EFBIG ? std::string(kSizeLimitText) : DosErrorText(code)) + " (" +
                         FileOpName(op) + ")"),
      code_(code),
      err_(err),
      op_(op),
      path_(std::move(path)),
      text_(err == EFBIG ? std::string(kSizeLimitText) : DosErrorText(code)) {}

FileError FileError::FromErrno(int err, FileOp op, std::string path, const std::string& probed) {
  return FileError(DosErrorFromErrno(err, op, probed), err, op, std::move(path));
}

std::string FileError::Address() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0001:%04X", 0x0010 * (static_cast<int>(op_) + 1));
  return buf;
}

int DosErrorFromErrno(int err, FileOp op, const std::string& path) {
  switch (err) {
    case ENOENT:
      return ParentExists(path) ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EINVAL:
      return (op == FileOp::kCreate || op == FileOp::kOpen) ? 3 : (op == FileOp::kRead ? 100 : 101);
    case ENXIO:  // a FIFO without a reader, a device that is not there
      return (op == FileOp::kCreate || op == FileOp::kOpen) ? 5 : 101;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file-size limit (SIGXFSZ being ignored)
      return 101;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    default:
      return op == FileOp::kRead || op == FileOp::kOpen ? 100 : 101;
  }
}

void ThrowFileError(int err, FileOp op, const std::string& path) {
  throw FileError::FromErrno(err, op, path, path);
}

std::string DosErrorText(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Path not found";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 6:
      return "Invalid file handle";
    case 100:
      return "Disk read error";
    case 101:
      return "Disk write error";
    default:
      return "File error";
  }
}

std::string FileOpName(FileOp op) {
  switch (op) {
    case FileOp::kCreate:
      return "create";
    case FileOp::kOpen:
      return "open";
    case FileOp::kRead:
      return "read";
    case FileOp::kWrite:
      return "write";
    case FileOp::kClose:
      return "close";
  }
  return "use";
}

std::string RuntimeErrorLine(const FileError& error) {
  return "Runtime error " + std::to_string(error.code()) + " at " + error.Address() + ".";
}

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0;
}

void MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return;
  const int err = errno;
  if (err == EEXIST && IsDirectory(path)) return;
  ThrowFileError(err == EEXIST ? ENOTDIR : err, FileOp::kCreate, path);
}

bool FileHolds(const std::string& path, std::string_view bytes) {
  const std::optional<std::uint64_t> size = RegularFileSize(path);
  if (!size || *size != bytes.size()) return false;
  try {
    InputFile file = InputFile::Open(path);
    for (const char expected : bytes) {
      if (file.Get() != static_cast<unsigned char>(expected)) return false;
    }
    return file.Get() == -1;
  } catch (const FileError&) {
    return false;
  }
}

std::optional<std::uint64_t> RegularFileSize(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

// ---- OutputFile

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kTempAttempts = 100;
// The longest name of one directory entry.
constexpr std::size_t kNameMax = NAME_MAX;
// How long a writer waits for another one to finish with the same file.
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr const char* kHeldByAnotherWriter = "another program is writing it";
constexpr auto kLockRetry = std::chrono::milliseconds(20);
// How long a write to a FIFO or device waits at a time before it looks
// whether the program is asked to stop.
constexpr int kWaitSliceMs = 100;
constexpr std::size_t kCopyBufferSize = 64 * 1024;

[[noreturn]] void Throw(int err, FileOp op, const std::string& shown, const std::string& probed) {
  throw FileError::FromErrno(err, op, shown, probed);
}

// Everything up to and including the last slash; empty for a bare name.
std::string DirectoryPrefix(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryOf(const std::string& path) {
  const std::string prefix = DirectoryPrefix(path);
  return prefix.empty() ? "." : prefix;
}

// Eight hexadecimal digits that no one can guess.
std::string RandomPart() {
  std::random_device rng;
  char part[16];
  std::snprintf(part, sizeof part, "%08x", rng());
  return part;
}

// Whether a symbolic link may be followed, by the rule with which the system
// guards directories that everyone may write and only owners may delete from
// (a sticky world-writable one, such as /tmp): there, a link is followed only
// when it belongs to the user or to the directory's owner. The program
// applies the rule itself, whatever the system's setting, since it reads the
// links itself. Returns 0 or EACCES.
int MayFollow(const std::string& link, const struct stat& link_st) {
  struct stat dir {};
  if (::stat(DirectoryOf(link).c_str(), &dir) != 0) return errno;
  const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  if (!shared || link_st.st_uid == ::geteuid() || link_st.st_uid == dir.st_uid) return 0;
  return EACCES;
}

// Follows symbolic links from `path` to the first name that is not one; that
// name may not exist yet (a dangling link names the file to create). Returns 0
// or an errno.
int FollowLinks(const std::string& path, std::string& resolved) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      resolved = current;
      return 0;
    }
    if (const int err = MayFollow(current, st); err != 0) return err;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), buf, sizeof buf);
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= sizeof buf) return ENAMETOOLONG;
    const std::string link(buf, static_cast<std::size_t>(n));
    current = link.front() == '/' ? link : DirectoryPrefix(current) + link;
  }
  return ELOOP;
}

// A fresh hidden file beside `target`, created with `mode` less the umask:
// its descriptor, or -1 with errno set. The name is short whatever the
// target's, so that any name that fits the directory can be replaced.
//
// The file is locked (an open file description lock) as soon as it is made
// and until it is renamed or removed, so that a later writer tells one in
// progress from one that a killed run left (RemoveStaleTemporaries).
int CreateTemporary(const std::string& target, mode_t mode, std::string& temp) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    temp = DirectoryPrefix(target) + ".wren-slate-" + RandomPart() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      ::fcntl(fd, F_OFD_SETLK, &lock);  // a file system without locks: unlocked
      return fd;
    }
    if (errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Whether `name` is one CreateTemporary gives: ".wren-slate-" eight
// hexadecimal digits ".tmp".
bool IsTemporaryName(std::string_view name) {
  constexpr std::string_view kHead = ".wren-slate-";
  constexpr std::string_view kTail = ".tmp";
  if (name.size() != kHead.size() + 8 + kTail.size() || name.substr(0, kHead.size()) != kHead ||
      name.substr(name.size() - kTail.size()) != kTail) {
    return false;
  }
  const std::string_view digits = name.substr(kHead.size(), 8);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes the temporary files of ours beside `target` that a killed run
// left: named as CreateTemporary names them, regular files of the user's,
// and not locked by a run still writing one.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string prefix = DirectoryPrefix(target);
  DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const std::string path = prefix + entry->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        !HeldByAnInstance(path)) {
      ::unlink(path.c_str());
    }
  }
  ::closedir(dir);
}

// The errors of creating a file that say the directory will take no new
// one, while the file already in it may still be written.
bool DirectoryTakesNoFile(int err) {
  return err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT;
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// Gives the file `to` every extended attribute of `from`, its access ACL
// among them, and no access ACL that `from` does not have (one inherited
// from the directory's default ACL). False when one of them cannot be set.
bool CopyExtendedAttributes(int from, int to) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // a file system without them
    names.resize(static_cast<std::size_t>(size));
    const ssize_t n = ::flistxattr(from, names.data(), names.size());
    if (n >= 0) {
      names.resize(static_cast<std::size_t>(n));
      break;
    }
    if (errno != ERANGE) return false;  // ERANGE: the list grew meanwhile
  }
  bool has_acl = false;
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* const name = names.data() + at;
    const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t n = ::fgetxattr(from, name, value.data(), value.size());
    if (n < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(n), 0) != 0) {
      return false;
    }
    if (std::strcmp(name, kAccessAcl) == 0) has_acl = true;
  }
  return has_acl || ::fremovexattr(to, kAccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// Gives the new file `fd` the owner, the group, the extended attributes (the
// ACL among them) and the permission bits of the old one, open as `old_fd`;
// false when the system does not allow it. Owner and group go in one call: a
// file that kept only its group would still have lost its owner. The mode
// comes last, since setting an ACL sets the group bits from its mask.
bool CopyAttributes(int fd, int old_fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  if (!CopyExtendedAttributes(old_fd, fd)) return false;
  if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0) return false;
  return (now.st_mode & 07777) == (old.st_mode & 07777);
}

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
  return tail[0] == '.' && tail.substr(9) == ".old" &&
         std::all_of(tail.begin() + 1, tail.begin() + 9,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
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

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// After a write of `target` that succeeded, while its lock is held: the
// copies of its old content that a killed rewrite left beside it hold
// nothing the file does not supersede. Those in the temporary directory are
// left: their name does not tell which directory's file they copied.
void RemoveOldCopies(const std::string& target) {
  const std::string base = BaseName(target);
  for (const std::string& path : UsersFilesIn(DirectoryPrefix(target), [&](std::string_view name) {
         return IsCopyName(name, ".", base);
       })) {
    ::unlink(path.c_str());
  }
}

// Makes a new or removed name durable. A directory that cannot be synced
// does not make a file's content wrong, so this never fails the write.
void SyncDirectory(const std::string& path) {
  const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes a complete copy of the file `fd` (the regular file `target`) and
// syncs it, before its bytes are rewritten: beside it when the directory
// takes a file, otherwise in the user's temporary directory. Sets `copy` to
// its path. Returns 0 or the errno of the last place tried.
int WriteCopy(int fd, const std::string& target, std::string& copy) {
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
    for (int attempt = 0; err == 0 && attempt < kTempAttempts; ++attempt) {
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

// Puts the bytes of the copy at `copy` back into the file `fd`, `size` of
// them, and syncs it. Returns 0 or an errno.
int PutBack(const std::string& copy, int fd, off_t size) {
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

// Makes sure that `size` bytes can be written from the start of the file
// without running out of room: the blocks are allocated now (the file's
// length does not change), or where the file system cannot do that, its free
// space is counted. The file-size limit is checked too, since writing past
// it would fail halfway. Returns 0 or an errno.
int ReserveSpace(int fd, const struct stat& st, std::size_t size) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      size > limit.rlim_cur) {
    return EFBIG;
  }
  if (size == 0) return 0;
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  const auto held = static_cast<std::uintmax_t>(st.st_blocks) * 512u;
  if (size <= held) return 0;
  struct statvfs vfs {};
  if (::fstatvfs(fd, &vfs) != 0) return 0;  // nothing to count with: the writes will tell
  const std::uintmax_t free_blocks = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
  return size - held > free_blocks * vfs.f_frsize ? ENOSPC : 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the existing regular file `target` and takes the writer's lock on
// it, an exclusive lock of the open file description over the whole file:
// another writer of the same file (another run of the program) holds it
// until its file is complete. Waits for it a bounded time, then refuses with
// 5. Once locked, the file must still be the one under the name (the writer
// before may have replaced it), or the newer one is locked instead. Sets
// `st` to the locked file's status.
int LockExisting(const std::string& target, const std::string& shown, struct stat& st) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    constexpr int kFlags = O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(target.c_str(), O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::open(target.c_str(), O_WRONLY | kFlags);
    if (fd < 0) Throw(errno, FileOp::kCreate, shown, target);
    const int err = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EACCES);
    if (err != 0) {
      ::close(fd);
      Throw(err, FileOp::kCreate, shown, target);
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // A file system without such locks is written unlocked.
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0 || errno == EINVAL || errno == ENOLCK) {
      struct stat named {};
      if (::stat(target.c_str(), &named) == 0 && SameFile(named, st)) return fd;
      ::close(fd);  // replaced meanwhile: the new file is the one to lock
    } else {
      const int lock_err = errno;
      ::close(fd);
      if (lock_err != EAGAIN && lock_err != EACCES) Throw(lock_err, FileOp::kCreate, shown, target);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      throw FileError(5, FileOp::kCreate, shown, kHeldByAnotherWriter);
    }
    std::this_thread::sleep_for(kLockRetry);
  }
}

// Opens the regular file `target`, locked as `locked`, to be rewritten in
// place: sets `fd`. Returns 0 or an errno.
int OpenInPlace(const std::string& target, const struct stat& locked, int& fd) {
  fd = ::open(target.c_str(), O_RDWR | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st {};
  int err = ::fstat(fd, &st) != 0 ? errno : (SameFile(st, locked) ? 0 : EACCES);
  if (err == 0) err = ClearNonBlocking(fd);
  if (err != 0) {
    ::close(fd);
    fd = -1;
  }
  return err;
}

// All of `bytes` to a FIFO or device `fd` in non-blocking mode, waiting for
// it as long as it takes them in, but no longer than until the program is
// asked to stop (EINTR then). `while_waiting`, when set, is called after each
// slice of the wait; what it throws ends the write. Returns 0 or an errno.
int WriteWaiting(int fd, std::string_view bytes, const std::function<void()>& while_waiting) {
  while (!bytes.empty()) {
    if (EndingSignalNoted()) return EINTR;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, kWaitSliceMs);  // EINTR: looked at again above
      if (while_waiting) while_waiting();
    } else if (n < 0 && errno != EINTR) {
      return errno;
    } else if (n == 0) {
      return ENOSPC;
    }
  }
  return 0;
}

// SIGPIPE held back while a FIFO or socket is written, so that a reader
// going away is a failed write (EPIPE) and not the end of the program.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
  ~PipeSignalHeld() {
    if (!was_pending_) {
      // The SIGPIPE of our own write, if there was one, is taken away.
      const timespec now{};
      while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool was_pending_ = false;
};

WriteOutcome WriteInPlace(PendingWrite& write);

WriteOutcome WriteReplacing(PendingWrite& write) {
  if (const int err = WriteAll(write.fd, write.bytes, 0); err != 0) return {err, FileOp::kWrite};
  if (::fsync(write.fd) != 0) return {errno, FileOp::kClose};
  // The temporary file's lock holds until it is renamed: a second
  // descriptor of it outlives the checked close.
  struct KeepLock {
    int fd;
    ~KeepLock() {
      if (fd >= 0) ::close(fd);
    }
  } keep{::dup(write.fd)};
  if (::close(std::exchange(write.fd, -1)) != 0) return {errno, FileOp::kClose};
  if (::rename(write.temp.c_str(), write.target.c_str()) != 0) {
    const int err = errno;
    // A file that is a mount point (one file bound into a container), or a
    // rename the system refuses after all: the file itself takes the bytes.
    struct stat st {};
    if ((err != EBUSY && err != EPERM && err != EACCES) || write.lock_fd < 0 ||
        ::fstat(write.lock_fd, &st) != 0) {
      return {err, FileOp::kClose};
    }
    ::unlink(write.temp.c_str());
    write.temp.clear();
    if (const int open_err = OpenInPlace(write.target, st, write.fd); open_err != 0) {
      return {open_err, FileOp::kCreate};
    }
    return WriteInPlace(write);
  }
  write.temp.clear();
  SyncDirectory(write.target);
  if (write.lock_fd >= 0) RemoveOldCopies(write.target);
  return {};
}

WriteOutcome WriteInPlace(PendingWrite& write) {
  struct stat st {};
  if (::fstat(write.fd, &st) != 0) return {errno, FileOp::kWrite};
  if (const int err = ReserveSpace(write.fd, st, write.bytes.size()); err != 0) {
    return {err, FileOp::kWrite};
  }
  // Before the old bytes are touched, a complete copy of them is on the
  // disk: killed at any moment, the file holds the old or the new bytes, or
  // the copy holds the old ones.
  std::string copy;
  if (const int err = WriteCopy(write.fd, write.target, copy); err != 0) {
    return {err, FileOp::kWrite};
  }
  // From here on the old bytes are being overwritten: a failure puts them
  // back, and reports the error that made it necessary. Should even that
  // fail, the copy stays.
  const auto put_back = [&](int err, FileOp step) {
    if (PutBack(copy, write.fd, st.st_size) == 0) ::unlink(copy.c_str());
    return WriteOutcome{err, step};
  };
  if (const int err = WriteAll(write.fd, write.bytes, 0); err != 0) {
    return put_back(err, FileOp::kWrite);
  }
  if (write.bytes.size() < static_cast<std::size_t>(st.st_size) &&
      ::ftruncate(write.fd, static_cast<off_t>(write.bytes.size())) != 0) {
    return put_back(errno, FileOp::kWrite);
  }
  if (::fsync(write.fd) != 0) return put_back(errno, FileOp::kClose);
  ::unlink(copy.c_str());
  RemoveOldCopies(write.target);
  if (::close(std::exchange(write.fd, -1)) != 0) return {errno, FileOp::kClose};
  return {};
}

WriteOutcome WriteDevice(PendingWrite& write, const std::function<void()>& while_waiting) {
  int err = 0;
  {
    const PipeSignalHeld held;
    err = WriteWaiting(write.fd, write.bytes, while_waiting);
  }
  if (err != 0) return {err, FileOp::kWrite};
  // A device or FIFO that cannot be synced is not an error.
  if (::fsync(write.fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
    return {errno, FileOp::kClose};
  }
  if (::close(std::exchange(write.fd, -1)) != 0) return {errno, FileOp::kClose};
  return {};
}

}  // namespace

std::string TemporaryDirectory() {
  const char* const dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

OutputFile OutputFile::Create(const std::string& path) {
  std::string target;
  if (const int err = FollowLinks(path, target); err != 0) Throw(err, FileOp::kCreate, path, path);

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) Throw(errno, FileOp::kCreate, path, target);

  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a FIFO is written where it is, and waited on only while
    // the program is not asked to stop; a directory is refused here.
    // O_NONBLOCK: a FIFO without a reader refuses (ENXIO) instead of waiting
    // for one for ever.
    const int fd =
        ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) Throw(errno, FileOp::kCreate, path, target);
    return OutputFile(Way::kAsItIs, fd, -1, path, std::string(), std::string());
  }

  std::string temp;
  RemoveStaleTemporaries(target);
  if (!exists) {
    const int fd = CreateTemporary(target, 0666, temp);
    if (fd < 0) Throw(errno, FileOp::kCreate, path, target);
    return OutputFile(Way::kReplace, fd, -1, path, target, temp);
  }

  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    throw FileError(5, FileOp::kCreate, path);
  }
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    Throw(errno, FileOp::kCreate, path, target);
  }
  const int lock_fd = LockExisting(target, path, st);
  try {
    if (st.st_nlink == 1) {
      // A replacement is private until it takes the old file's bits, so no
      // one reads through it what the old file would not have shown them.
      const int fd = CreateTemporary(target, 0600, temp);
      if (fd >= 0) {
        if (CopyAttributes(fd, lock_fd, st)) {
          return OutputFile(Way::kReplace, fd, lock_fd, path, target, temp);
        }
        ::close(fd);
        ::unlink(temp.c_str());
      } else if (!DirectoryTakesNoFile(errno)) {
        Throw(errno, FileOp::kCreate, path, target);
      }
    }
    int fd = -1;
    if (const int err = OpenInPlace(target, st, fd); err != 0)
      Throw(err, FileOp::kCreate, path, target);
    return OutputFile(Way::kInPlace, fd, lock_fd, path, target, std::string());
  } catch (...) {
    ::close(lock_fd);
    throw;
  }
}

OutputFile::OutputFile(Way way, int fd, int lock_fd, std::string path, std::string target,
                       std::string temp)
    : way_(way), path_(std::move(path)) {
  write_.fd = fd;
  write_.lock_fd = lock_fd;
  write_.target = std::move(target);
  write_.temp = std::move(temp);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : way_(other.way_),
      path_(std::move(other.path_)),
      write_(std::move(other.write_)),
      while_waiting_(std::move(other.while_waiting_)) {
  other.write_.fd = -1;
  other.write_.lock_fd = -1;
  other.write_.temp.clear();
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
  if (write_.fd >= 0) ::close(write_.fd);
  write_.fd = -1;
  if (!write_.temp.empty()) ::unlink(write_.temp.c_str());
  write_.temp.clear();
  Unlock();
}

void OutputFile::Unlock() noexcept {
  if (write_.lock_fd >= 0) ::close(write_.lock_fd);
  write_.lock_fd = -1;
}

void OutputFile::Write(std::string_view bytes) {
  if (write_.fd < 0) throw FileError(6, FileOp::kWrite, path_);
  write_.bytes.append(bytes);
}

void OutputFile::Close() {
  if (write_.fd < 0) throw FileError(6, FileOp::kClose, path_);
  WriteOutcome outcome;
  try {
    switch (way_) {
      case Way::kReplace:
        outcome = WriteReplacing(write_);
        break;
      case Way::kInPlace:
        outcome = WriteInPlace(write_);
        break;
      case Way::kAsItIs:
        outcome = WriteDevice(write_, while_waiting_);
        break;
    }
  } catch (...) {
    Discard();
    throw;
  }
  // A failed way leaves the old content: what it made is discarded here.
  if (outcome.error != 0) {
    Discard();
    Throw(outcome.error, outcome.step, path_, write_.target.empty() ? path_ : write_.target);
  }
  write_.bytes.clear();
  Unlock();
}

// ---- InputFile

InputFile InputFile::Open(const std::string& path) {
  // Only a regular file is read. A directory is no text; a device or a pipe
  // may never end (/dev/zero) or never open (a FIFO without a writer: hence
  // O_NONBLOCK until the check), and the program would hang for good with
  // the operator's text in it.
  // Links are followed by the same rule as a write's (MayFollow): one that
  // another user planted in a sticky world-writable directory is refused,
  // whatever the system's setting, or a file of their choosing (root's
  // /etc/shadow) would go into display files anyone may read.
  std::string target;
  if (const int err = FollowLinks(path, target); err != 0) Throw(err, FileOp::kOpen, path, path);
  const int fd = ::open(target.c_str(), O_RDONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Throw(errno, FileOp::kOpen, path, target);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(5, FileOp::kOpen, path);
  }
  if (const int err = ClearNonBlocking(fd); err != 0) {
    ::close(fd);
    ThrowFileError(err, FileOp::kOpen, path);
  }
  // A small file (a configuration file of one line) is read through a
  // buffer of the pages it needs, not 128 KiB of memory mapped and unmapped
  // again for a few bytes. A byte to spare, so that its first read finds all
  // of it and the next the end, as with the large buffer. One that grows
  // meanwhile is read on, a buffer at a time.
  const std::size_t page = PageBuffer::Alignment();
  const auto size = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
  const std::size_t pages = (size + 1 + page - 1) / page * page;
  return InputFile(fd, path, pages < kBufferSize ? pages : kBufferSize);
}

InputFile InputFile::Adopt(int fd, std::string path) { return InputFile(fd, std::move(path)); }

InputFile::InputFile(int fd, std::string path, std::size_t buffer_size)
    : fd_(fd), path_(std::move(path)), buffer_(buffer_size) {}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      pos_(other.pos_),
      len_(other.len_),
      eof_(other.eof_),
      fills_(other.fills_),
      between_(std::move(other.between_)) {
  other.fd_ = -1;
  other.pos_ = other.len_ = 0;
  other.eof_ = true;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Fill() {
  if (eof_) return false;
  if (fd_ < 0) throw FileError(6, FileOp::kRead, path_);
  if (between_) between_();
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, FileOp::kRead, path_);
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    if (fills_ < 2) ++fills_;
    return true;
  }
}

void InputFile::Rewind() {
  if (fd_ < 0) throw FileError(6, FileOp::kRead, path_);
  pos_ = 0;
  // The buffer holds the file from its first byte: the descriptor stands
  // where it ends.
  if (fills_ <= 1) return;
  if (::lseek(fd_, 0, SEEK_SET) < 0) ThrowFileError(errno, FileOp::kRead, path_);
  len_ = 0;
  eof_ = false;
  fills_ = 0;
}

void InputFile::SkipUntil(std::uint8_t stop, std::uint8_t other_stop) {
  while (pos_ < len_ || Fill()) {
    const std::uint8_t* const begin = buffer_.data() + pos_;
    const std::size_t size = len_ - pos_;
    // The first `stop`, then the first `other_stop` before it: two passes
    // of memchr over the buffer at most.
    const void* const first = std::memchr(begin, stop, size);
    const std::size_t before =
        first == nullptr
            ? size
            : static_cast<std::size_t>(static_cast<const std::uint8_t*>(first) - begin);
    if (const void* const other = std::memchr(begin, other_stop, before)) {
      pos_ += static_cast<std::size_t>(static_cast<const std::uint8_t*>(other) - begin);
      return;
    }
    pos_ += before;
    if (first != nullptr) return;
  }
}

void InputFile::Close() {
  if (fd_ < 0) throw FileError(6, FileOp::kClose, path_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ThrowFileError(errno, FileOp::kClose, path_);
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
