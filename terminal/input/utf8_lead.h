// terminal/input/: the decoder's reading of UTF-8, shared by its keys and
// its pastes. Pure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace terminal {

// What a byte that leads a UTF-8 sequence says: how long the sequence is (0
// for a byte that leads none of 2 to 4 bytes), the bits of the code point
// it holds, and the least code point a sequence that long may carry (one
// below it is overlong).
struct Utf8Lead {
  std::size_t length = 0;
  char32_t bits = 0;
  char32_t least = 0;
};

constexpr Utf8Lead ReadUtf8Lead(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, static_cast<char32_t>(b & 0x1F), 0x80};
  if (b >= 0xE0 && b <= 0xEF) return {3, static_cast<char32_t>(b & 0x0F), 0x800};
  if (b >= 0xF0 && b <= 0xF4) return {4, static_cast<char32_t>(b & 0x07), 0x10000};
  return {};
}

constexpr bool IsUtf8Continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Whether `cp`, read from a whole sequence led by `lead`, is a character:
// not overlong, no surrogate, not past U+10FFFF.
constexpr bool IsUtf8Character(char32_t cp, const Utf8Lead& lead) {
  return cp >= lead.least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace terminal
