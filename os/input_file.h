// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// Reading a file, each step checked: a failure throws FileError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "os/page_buffer.h"

namespace os {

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
