#include "os/make_directory.h"

#include <sys/stat.h>

#include <cerrno>

#include "os/directory_listing.h"
#include "os/file_error.h"

namespace os {

void MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return;
  const int err = errno;
  if (err == EEXIST && IsDirectory(path)) return;
  ThrowFileError(err == EEXIST ? ENOTDIR : err, FileOp::kCreate, path);
}

}  // namespace os
