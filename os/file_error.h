// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// The error of a file operation: every failure in os/ throws FileError
// carrying the classic DOS error number (2 file not found, 3 path not found,
// 4 too many open files, 5 access denied, 6 invalid handle, 100 disk read
// error, 101 disk write error), the operation and the file name.
#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>

namespace os {

enum class FileOp { kCreate, kOpen, kRead, kWrite, kClose };

class FileError : public std::runtime_error {
 public:
  // `detail`, when not empty, says why where the error number alone does
  // not ("another program is writing it").
  FileError(int code, FileOp op, std::string path, std::string detail = {});
  // The FileError for errno `err` of a failed `op`, shown as `path`; the
  // DOS error number is DosErrorFromErrno's for `probed`.
  static FileError FromErrno(int err, FileOp op, std::string path, const std::string& probed);
  int code() const { return code_; }
  // What went wrong, in words: DosErrorText(code()), or the cause itself
  // where the number would mislead (a file-size limit is no full disk).
  const std::string& text() const { return text_; }
  // True when the process's file-size limit (ulimit -f) stopped the write.
  bool OverSizeLimit() const { return err_ == EFBIG; }
  FileOp op() const { return op_; }
  const std::string& path() const { return path_; }
  const std::string& detail() const { return detail_; }
  // "SSSS:OOOO", fixed for each operation, for the run-time error line.
  std::string Address() const;

 private:
  FileError(int code, int err, FileOp op, std::string path);
  int code_;
  int err_ = 0;  // the errno it came from, or 0
  FileOp op_;
  std::string path_;
  std::string detail_;
  std::string text_;
};

// The DOS error number for an errno of a failed `op` on `path`.
int DosErrorFromErrno(int err, FileOp op, const std::string& path);
// Throws the FileError for errno `err` of a failed `op` on `path`.
[[noreturn]] void ThrowFileError(int err, FileOp op, const std::string& path);
// Throws the FileError for errno `err` of a failed `op` on the file `probed`,
// shown as `shown` (the name the user gave, which may be a link to it).
[[noreturn]] void ThrowFileError(int err, FileOp op, const std::string& shown,
                                 const std::string& probed);
// "File not found", "Disk write error", ...
std::string DosErrorText(int code);
// The words for a write past the file-size limit.
inline constexpr const char* kSizeLimitText = "File too large for this process's limit (ulimit -f)";
// "create", "open", "read", "write", "close".
std::string FileOpName(FileOp op);
// "Runtime error N at SSSS:OOOO."
std::string RuntimeErrorLine(const FileError& error);

}  // namespace os
