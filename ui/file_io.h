// Every file operation of the program goes through here, and each one is
// checked at once. A failure throws FileError carrying the classic DOS
// error number (2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 invalid handle, 100 disk read error, 101 disk write
// error), the operation and the file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ui {

enum class FileOp { kCreate, kOpen, kRead, kWrite, kClose };

class FileError : public std::runtime_error {
 public:
  FileError(int code, FileOp op, std::string path);
  int code() const { return code_; }
  FileOp op() const { return op_; }
  const std::string& path() const { return path_; }
  // "SSSS:OOOO", fixed for each operation, for the run-time error line.
  std::string Address() const;

 private:
  int code_;
  FileOp op_;
  std::string path_;
};

// The DOS error number for an errno of a failed `op` on `path`.
int DosErrorFromErrno(int err, FileOp op, const std::string& path);
// "File not found", "Disk write error", ...
std::string DosErrorText(int code);
// "create", "open", "read", "write", "close".
std::string FileOpName(FileOp op);
// "Runtime error N at SSSS:OOOO."
std::string RuntimeErrorLine(const FileError& error);

// False for an empty name without asking the system; otherwise true exactly
// when stat() succeeds (a directory counts).
bool FileExists(const std::string& name);

// A file being written. Create() replaces any file of that name. The file is
// closed by Close(), which reports a failure, or else by the destructor.
class OutputFile {
 public:
  static OutputFile Create(const std::string& path);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();

  void Write(std::string_view bytes);
  void Close();
  const std::string& path() const { return path_; }

 private:
  OutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

// A file being read byte by byte through a small buffer, in constant memory
// whatever its size.
class InputFile {
 public:
  static InputFile Open(const std::string& path);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile();

  // The next byte, or -1 at the end of the file.
  int Get();
  // The next byte without consuming it, or -1 at the end.
  int Peek();
  void Close();
  const std::string& path() const { return path_; }

 private:
  InputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  bool Fill();
  int fd_;
  std::string path_;
  std::uint8_t buffer_[4096];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool eof_ = false;
};

}  // namespace ui
