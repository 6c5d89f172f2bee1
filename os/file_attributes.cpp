#include "os/file_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace os {
namespace {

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

}  // namespace

// Owner and group go in one call: a file that kept only its group would
// still have lost its owner. The mode comes last, since setting an ACL sets
// the group bits from its mask.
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

}  // namespace os
