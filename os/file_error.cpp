#include "os/file_error.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>

#include "os/directory_listing.h"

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

}  // namespace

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

void ThrowFileError(int err, FileOp op, const std::string& shown, const std::string& probed) {
  throw FileError::FromErrno(err, op, shown, probed);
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

}  // namespace os
