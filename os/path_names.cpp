#include "os/path_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace os {
namespace {

constexpr int kMaxLinkHops = 40;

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

}  // namespace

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

std::string RandomPart() {
  std::random_device rng;
  char part[16];
  std::snprintf(part, sizeof part, "%08x", rng());
  return part;
}

bool IsRandomPart(std::string_view part) {
  return part.size() == 8 && std::all_of(part.begin(), part.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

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

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string TemporaryDirectory() {
  const char* const dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

}  // namespace os
