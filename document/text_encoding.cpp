#include "document/text_encoding.h"

#include <cstring>

#include "ui/cp437.h"

namespace document {
namespace {

constexpr char kEndOfText = 0x1A;
constexpr char32_t kByteOrderMark = 0xFEFF;

}  // namespace

void Utf8Scan::Feed(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (failed_) return;
    // Runs of ASCII, most of any text, eight bytes at a time.
    while (need_ == 0 && bytes.size() - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at, 8);
      if ((word & 0x8080808080808080u) != 0) break;
      at += 8;
    }
    if (at == bytes.size()) return;
    const auto b = static_cast<std::uint8_t>(bytes[at]);
    if (need_ > 0) {
      if (b < low_ || b > high_) {
        failed_ = true;
        return;
      }
      --need_;
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    multi_byte_ = true;
    // The lead byte fixes the length and, for its first continuation byte,
    // the range that keeps out overlong forms, surrogates and what lies
    // past U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
      need_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need_ = 2;
      if (b == 0xE0) low_ = 0xA0;
      if (b == 0xED) high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need_ = 3;
      if (b == 0xF0) low_ = 0x90;
      if (b == 0xF4) high_ = 0x8F;
    } else {
      failed_ = true;
    }
  }
}

bool TextIsUtf8(os::InputFile& file) {
  Utf8Scan scan;
  for (std::string_view chunk = file.Buffered(); !chunk.empty() && !scan.Failed();
       chunk = file.Buffered()) {
    const std::size_t stop = chunk.find(kEndOfText);
    scan.Feed(chunk.substr(0, stop));
    file.Consume(chunk.size());
    if (stop != std::string_view::npos) break;
  }
  file.Rewind();
  return scan.IsUtf8();
}

TextChar Cp437ForText(char32_t cp) {
  const std::optional<std::uint8_t> byte = ui::UnicodeToCp437(cp);
  if (byte && *byte >= 0x20) return {*byte, false};
  return {'?', true};
}

std::uint64_t TextReader::DropPeeked() {
  const std::uint64_t size = static_cast<std::uint64_t>(pending_size_);
  offset_ += size;
  pending_size_ = 0;
  return size;
}

int TextReader::Decode() {
  const int lead = file_.Get();
  int size = 1;
  const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  char32_t cp = static_cast<char32_t>(lead & (0x7F >> length));
  // The text was found valid; a file changed since then gives '?' for what
  // is no longer a whole sequence.
  bool whole = length > 1;
  for (; size < length; ++size) {
    const int next = file_.Peek();
    if (next < 0 || (next & 0xC0) != 0x80) {
      whole = false;
      break;
    }
    cp = (cp << 6) | static_cast<char32_t>(file_.Get() & 0x3F);
  }
  if (whole && cp == kByteOrderMark && offset_ == 0) {
    offset_ += static_cast<std::uint64_t>(size);
    return Peek();
  }
  const TextChar c = whole ? Cp437ForText(cp) : TextChar{'?', true};
  pending_ = c.byte;
  pending_size_ = size;
  pending_replaced_ = c.replaced;
  return pending_;
}

}  // namespace document
