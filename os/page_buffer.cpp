#include "os/page_buffer.h"

#include <unistd.h>

#include <new>

namespace os {

std::size_t PageBuffer::Alignment() {
  static const std::size_t page = [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : std::size_t{4096};
  }();
  return page;
}

PageBuffer::PageBuffer(std::size_t size)
    : data_(static_cast<std::uint8_t*>(::operator new[](size, std::align_val_t{Alignment()}))),
      size_(size) {}

PageBuffer::~PageBuffer() {
  if (data_ != nullptr) ::operator delete[](data_, std::align_val_t{Alignment()});
}

}  // namespace os
