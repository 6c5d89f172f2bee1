#include "os/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "os/durable_copy.h"
#include "os/path_names.h"

namespace os {
namespace {

// Whether `name` is one CreateTemporary gives: ".wren-slate-" eight
// hexadecimal digits ".tmp".
bool IsTemporaryName(std::string_view name) {
  constexpr std::string_view kHead = ".wren-slate-";
  constexpr std::string_view kTail = ".tmp";
  return name.size() == kHead.size() + 8 + kTail.size() && name.substr(0, kHead.size()) == kHead &&
         name.substr(name.size() - kTail.size()) == kTail &&
         IsRandomPart(name.substr(kHead.size(), 8));
}

}  // namespace

int CreateTemporary(const std::string& target, mode_t mode, std::string& temp) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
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

}  // namespace os
