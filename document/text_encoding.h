// document/: the bulletin, its line count, its .BUL file and its header labels.
//
// Text files from elsewhere. A file whose text is UTF-8, as Linux editors
// and shells write it, is read as the characters it holds, each one turned
// into its code page 437 byte; any other file is read byte for byte, so that
// the program's own files, ASCII and code page 437 read as they always did.
#pragma once

#include <cstdint>
#include <string_view>

#include "os/file_error.h"
#include "os/input_file.h"

namespace document {

// Whether bytes fed a piece at a time are UTF-8 text: all of them valid
// UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF, no sequence
// cut short at the end) and at least one sequence of more than one byte.
// Pure ASCII is not UTF-8 here: it reads the same either way.
class Utf8Scan {
 public:
  void Feed(std::string_view bytes);
  // Nothing fed from here on can make the bytes UTF-8.
  bool Failed() const { return failed_; }
  // After the last piece.
  bool IsUtf8() const { return !failed_ && need_ == 0 && multi_byte_; }

 private:
  int need_ = 0;  // continuation bytes still to come
  // The range that the next continuation byte must lie in.
  std::uint8_t low_ = 0x80;
  std::uint8_t high_ = 0xBF;
  bool multi_byte_ = false;
  bool failed_ = false;
};

// Whether the text of `file` (its bytes before the first 0x1A) is UTF-8 as
// Utf8Scan has it. Reads up to where that is known and goes back to the
// file's start. Throws os::FileError.
bool TextIsUtf8(os::InputFile& file);

// The code page 437 byte that a character of a UTF-8 text becomes: the byte
// that typing the character gives, or '?' (replaced) for one that code page
// 437 lacks and for the glyphs of the control codes, which typing does not
// take either (they would read as line ends and keys).
struct TextChar {
  std::uint8_t byte;
  bool replaced;
};
TextChar Cp437ForText(char32_t cp);

// A text file's characters, one at a time: its bytes as they stand, or, for
// a UTF-8 text (TextIsUtf8), each character as Cp437ForText has it, a byte
// order mark at the start left out. A character of more than one byte is
// never a line end or 0x1A.
class TextReader {
 public:
  TextReader(os::InputFile& file, bool utf8) : file_(file), utf8_(utf8) {}
  // The next character, or -1 at the end of the file; as InputFile's.
  int Peek() {
    if (pending_size_ != 0) return pending_;
    const int b = file_.Peek();
    if (b < 0x80 || !utf8_) return b;
    return Decode();
  }
  int Get() {
    const int c = Peek();
    if (c < 0) return c;
    if (pending_size_ != 0) {
      offset_ += pending_size_;
      replaced_ += pending_replaced_ ? 1 : 0;
      pending_size_ = 0;
    } else {
      file_.Get();
      ++offset_;
    }
    return c;
  }
  // The bytes of the file that the characters got so far took.
  std::uint64_t Offset() const { return offset_; }
  // How many of the characters got so far were read as '?' (Cp437ForText).
  std::uint64_t Replaced() const { return replaced_; }
  // The character looked at and not got is dropped; returns the bytes of
  // the file it took, which the file has been read past already.
  std::uint64_t DropPeeked();

 private:
  // Reads the sequence that starts at the file's next byte into pending_
  // and returns the character.
  int Decode();
  os::InputFile& file_;
  bool utf8_;
  int pending_ = 0;
  int pending_size_ = 0;  // 0: nothing decoded ahead
  bool pending_replaced_ = false;
  std::uint64_t offset_ = 0;
  std::uint64_t replaced_ = 0;
};

}  // namespace document
