// A fixed buffer of bytes that starts at the beginning of a memory page.
//
// The kernel copies a read() into such a buffer, or a write() out of it,
// several times faster on some processors than into one that starts a few
// bytes into a page, as a buffer from plain new[] of this size does (malloc
// puts its own header first). Every large read and write of the program goes
// through one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

class PageBuffer {
 public:
  // `size` bytes, left unset.
  explicit PageBuffer(std::size_t size);
  PageBuffer(PageBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  PageBuffer& operator=(PageBuffer&&) = delete;
  ~PageBuffer();

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // The alignment of every buffer: the system's page size.
  static std::size_t Alignment();

 private:
  std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace os
