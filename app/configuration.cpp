#include "app/configuration.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "os/file_io.h"

namespace app {
namespace {

constexpr std::size_t kNameCapacity = 255;

}  // namespace

std::string FindConfigurationFile(const std::string& dir) {
  const std::string exact = kConfigurationFileName;
  if (os::FileExists(dir + "/" + exact)) return exact;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return exact;
  while (const dirent* entry = ::readdir(d.get())) {
    if (::strcasecmp(entry->d_name, kConfigurationFileName) == 0) return entry->d_name;
  }
  return exact;
}

void ReadBbsName(const std::string& name, std::string& bbs_name) {
  os::InputFile file = os::InputFile::Open(name);
  std::string line;
  // CR LF, LF alone and CR alone each end the line: a file written with
  // `echo` is read as one written by the program.
  for (int c = file.Get(); c != -1 && c != 0x0D && c != 0x0A && c != 0x1A; c = file.Get()) {
    if (line.size() < kNameCapacity) line.push_back(static_cast<char>(c));
  }
  file.Close();
  bbs_name = line;
}

void ReadConfiguration(std::string& bbs_name) {
  const std::string name = FindConfigurationFile(".");
  if (os::FileExists(name)) {
    ReadBbsName(name, bbs_name);
    return;
  }
  // Created anew, never through a link (a dangling one planted by someone
  // else would make the program create a file of their choosing).
  const std::string bytes = std::string(kDefaultBbsName) + "\r\n";
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    // EEXIST: a name that stat() does not find but that is there, a link.
    os::ThrowFileError(errno == EEXIST ? EACCES : errno, os::FileOp::kCreate, name);
  }
  int err = os::WriteAll(fd, bytes);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(name.c_str());
    os::ThrowFileError(err, os::FileOp::kWrite, name);
  }
  // The name just written heads this run's bulletins too.
  bbs_name = kDefaultBbsName;
}

}  // namespace app
