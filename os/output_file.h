// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// Every file operation of the program goes through here, and each one is
// checked at once. A failure throws FileError carrying the classic DOS
// error number (2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 invalid handle, 100 disk read error, 101 disk write
// error), the operation and the file name.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/page_buffer.h"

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
// "File not found", "Disk write error", ...
std::string DosErrorText(int code);
// The words for a write past the file-size limit.
inline constexpr const char* kSizeLimitText = "File too large for this process's limit (ulimit -f)";
// "create", "open", "read", "write", "close".
std::string FileOpName(FileOp op);
// "Runtime error N at SSSS:OOOO."
std::string RuntimeErrorLine(const FileError& error);

// All of `bytes` to `fd` at `offset`, or at its position when `offset` is
// negative, through interrupted and short writes. Returns 0 or an errno
// (ENOSPC when the file takes nothing more).
int WriteAll(int fd, std::string_view bytes, off_t offset = -1);

// False for an empty name without asking the system; otherwise true exactly
// when stat() succeeds (a directory counts).
bool FileExists(const std::string& name);

// The size of `name` when it is a regular file (a symbolic link followed),
// or nothing.
std::optional<std::uint64_t> RegularFileSize(const std::string& name);

// Makes the directory `path` (0777 less the umask) unless a directory of
// that name is there already. Throws FileError (create).
void MakeDirectory(const std::string& path);

// Whether `path` is a regular file holding exactly `bytes`; false when it
// cannot be read.
bool FileHolds(const std::string& path, std::string_view bytes);

// The user's temporary directory: $TMPDIR when set, otherwise /tmp.
std::string TemporaryDirectory();

// The copies of old content that killed rewrites in place left (see
// OutputFile), the user's, in the current directory and the temporary
// directory: each may hold the only whole old version of its file.
std::vector<std::string> OldCopiesLeft();

// What a long wait for a FIFO or device to take a file's bytes calls, with
// the file's name, every tenth of a second (OutputFile::SetWhileWaiting).
using WaitObserver = std::function<void(const std::string& path)>;

// A write that OutputFile::Create() prepared and Close() carries out in the
// way chosen.
struct PendingWrite {
  int fd = -1;       // where the bytes go (when replacing, the temporary file)
  int lock_fd = -1;  // holds the writer's lock on an existing file, or -1
  // The regular file replaced or rewritten (empty for a device), and the
  // temporary file holding the new content (only when replacing).
  std::string target;
  std::string temp;
  std::string bytes;
};

// How a way of writing ended: 0, or the errno of the step that failed.
struct WriteOutcome {
  int error = 0;
  FileOp step = FileOp::kWrite;
};

// A file being written, so that no half-written file ever replaces a good
// one. Write() only collects the bytes (the program's files are small);
// Close() puts them on the disk, in one of three ways chosen by Create():
//
// Replaced: a new file, or a regular file that has one name and whose owner,
// group, extended attributes (its ACL among them) and permission bits a new
// file can be given, is written under a short temporary name beside it
// (".wren-slate-XXXXXXXX.tmp") and renamed over it when complete, so a
// failure at any step leaves the old file as it was. A new file gets 0666
// less the umask. The temporary file is locked while it is written (an open
// file description lock); one that a killed run left behind (ours by its
// name, the user's, and locked by no one) is removed by the next
// replacement in its directory.
//
// In place: an existing regular file that the directory cannot take a new
// file beside, that has more than one name (hard links), whose owner, group
// or attributes a new file could not be given, or that no rename can replace
// (a mount point), keeps its identity: the new bytes go into the file itself.
// The space for them is reserved first, so that a full disk or a file-size
// limit fails before the old bytes are touched. Then a complete copy of the
// old bytes is written and synced, in constant memory: beside the file
// (".NAME.XXXXXXXX.old") when the directory takes it, otherwise in the
// temporary directory ("wren-slate-NAME.XXXXXXXX.old"); no copy, no
// rewrite. Should the writing fail, the old bytes are put back from the copy;
// the copy is removed once the new bytes, or the old ones put back, are
// synced. A copy that a killed rewrite left beside the file is kept until
// the next write of the same file succeeds, which removes it; OldCopiesLeft
// lists them, and those in the temporary directory. So the process killed at any moment leaves the
// old or the new content whole in the file, or the old one whole in the copy. The file must also be
// readable, or there would be nothing to copy: it is refused with 5 otherwise.
//
// As it is: a name that exists and is not a regular file (a device, a FIFO)
// is opened without waiting (a FIFO without a reader is refused at once) and
// written where it is; a write that waits for the reader or device gives up
// once a signal asks the program to stop (os/ending_signal.h).
//
// Symbolic links are followed to their target, so that a link stays a link,
// but only where the system's rule for sticky world-writable directories
// (such as /tmp) allows it whatever the system's setting: a link there is
// followed only when it belongs to the user or to the directory's owner;
// otherwise Create() refuses with 5. The files themselves are opened without
// following a link.
//
// An existing regular file is locked while it is replaced or rewritten (an
// exclusive lock of the open file description, taken by Create() and given
// up by Close() or the destructor): a second writer of the same file waits
// for it up to a few seconds and then fails with 5, rather than mix its
// bytes in.
//
// An existing regular file counts as read-only, and Create() refuses it with
// error 5 without touching it, when no one has write permission on it (none
// of its write bits is set) or when the system says the caller may not write
// it (access()). The first rule holds for root too, whom the system would let
// write anything. A destructor without Close() leaves every file as it was.
class OutputFile {
 public:
  static OutputFile Create(const std::string& path);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();

  void Write(std::string_view bytes);
  // For a FIFO or device (written as it is): called every tenth of a second
  // while Close() waits for it to take the bytes, for the program to hear
  // what goes on meanwhile; what it throws ends the write, the file
  // closed, and passes on.
  void SetWhileWaiting(std::function<void()> while_waiting) {
    while_waiting_ = std::move(while_waiting);
  }
  // Commits the file: after it returns the new content is on the disk under
  // the name; when it throws, the old content is.
  void Close();
  // The name as given to Create(); every FileError names it.
  const std::string& path() const { return path_; }

 private:
  enum class Way { kReplace, kInPlace, kAsItIs };
  OutputFile(Way way, int fd, int lock_fd, std::string path, std::string target, std::string temp);
  // Closes the descriptor, removes the temporary file, if any, and unlocks.
  void Discard() noexcept;
  void Unlock() noexcept;
  Way way_;
  std::string path_;
  PendingWrite write_;
  std::function<void()> while_waiting_;
};

// A file being read byte by byte through a page-aligned buffer, in constant
// memory whatever its size.
class InputFile {
 public:
  // Opens a regular file; anything else (a directory, a device, a FIFO)
  // fails with 5, since it may never come to an end. Symbolic links are
  // followed only as OutputFile follows them: in a sticky world-writable
  // directory a link that is neither the user's nor the directory owner's
  // fails with 5, whatever the system's setting.
  static InputFile Open(const std::string& path);
  // Reads from a descriptor opened elsewhere (a pipe, a socket), which the
  // InputFile then owns; `path` names it in errors.
  static InputFile Adopt(int fd, std::string path);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile();

  // The next byte, or -1 at the end of the file. Inline: readers call these
  // once per byte.
  int Get() {
    if (pos_ >= len_ && !Fill()) return -1;
    return buffer_.data()[pos_++];
  }
  // The next byte without consuming it, or -1 at the end.
  int Peek() {
    if (pos_ >= len_ && !Fill()) return -1;
    return buffer_.data()[pos_];
  }
  // Consumes every byte up to the next `stop` or `other_stop`, which is left
  // to be read next, or up to the end of the file: the rest of a line that
  // is not kept, a buffer at a time however long it is.
  void SkipUntil(std::uint8_t stop, std::uint8_t other_stop);
  // The bytes read ahead and not consumed yet, after reading more when there
  // are none; empty at the end of the file. For a reader that scans a buffer
  // at a time: Consume() then takes the first `count` of them.
  std::string_view Buffered() {
    if (pos_ >= len_ && !Fill()) return {};
    return {reinterpret_cast<const char*>(buffer_.data() + pos_), len_ - pos_};
  }
  void Consume(std::size_t count) { pos_ += count; }
  // Back to the file's first byte, for a second pass over a regular file.
  // A file that one buffer held whole is not read again.
  void Rewind();
  // Called before each buffer is read, for a long read to hear what goes on
  // meanwhile; what it throws ends the read and passes on.
  void SetBetweenBuffers(std::function<void()> between) { between_ = std::move(between); }
  void Close();
  const std::string& path() const { return path_; }

 private:
  static constexpr std::size_t kBufferSize = 128 * 1024;
  InputFile(int fd, std::string path, std::size_t buffer_size = kBufferSize);
  bool Fill();
  int fd_;
  std::string path_;
  PageBuffer buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool eof_ = false;
  int fills_ = 0;  // buffers read, up to 2
  std::function<void()> between_;
};

}  // namespace os
