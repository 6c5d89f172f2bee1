#include "os/page_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The sizes of the program's buffers and those around malloc's threshold
// for pages of their own, where a plain new[] starts a header's length into
// a page.
TEST(PageBufferTest, EveryBufferStartsAPageAndHoldsItsWholeSize) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{128 * 1024},
                                 std::size_t{128 * 1024 + 1}, std::size_t{1 << 20}}) {
    SCOPED_TRACE(size);
    os::PageBuffer buffer(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % os::PageBuffer::Alignment(), 0u);
    ASSERT_EQ(buffer.size(), size);
    std::memset(buffer.data(), 0x5A, size);
    EXPECT_EQ(buffer.data()[size - 1], 0x5A);

    os::PageBuffer moved(std::move(buffer));
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(moved.size(), size);
    EXPECT_EQ(moved.data()[0], 0x5A);
  }
}

}  // namespace
