// The decoder's bracketed paste: the bytes between the markers, kept up to
// a limit, and turned into code page 437 text when the paste ends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/input/input_decoder.h"
#include "terminal/input/utf8_lead.h"
#include "ui/cp437.h"

namespace terminal {
namespace {

// The end marker of a bracketed paste.
constexpr std::string_view kPasteEnd = "\x1B[201~";

}  // namespace

void InputDecoder::AddToPaste(std::uint8_t byte) {
  paste_.push_back(static_cast<char>(byte));
  if (paste_.ends_with(kPasteEnd)) {
    paste_.resize(paste_.size() - kPasteEnd.size());
    EndPaste();
    return;
  }
  // Past the bytes kept, only what may still be the end marker stays.
  if (paste_.size() > kMostPasteBytes + kPasteEnd.size()) {
    const auto dropped = static_cast<std::uint8_t>(paste_[kMostPasteBytes]);
    if (eight_bit_ || !IsUtf8Continuation(dropped)) ++paste_left_out_;
    paste_.erase(kMostPasteBytes, 1);
  }
}

void InputDecoder::EndPaste() {
  in_paste_ = false;
  if (paste_.size() > kMostPasteBytes) {
    for (std::size_t i = kMostPasteBytes; i < paste_.size(); ++i) {
      if (eight_bit_ || !IsUtf8Continuation(static_cast<std::uint8_t>(paste_[i])))
        ++paste_left_out_;
    }
    paste_.resize(kMostPasteBytes);
  }
  events_.push_back(ui::Event::Paste(PasteText(paste_), paste_left_out_));
  paste_.clear();
  paste_.shrink_to_fit();
  paste_left_out_ = 0;
}

std::string InputDecoder::PasteText(std::string_view bytes) const {
  std::string text;
  text.reserve(bytes.size());
  const auto put = [&text](char32_t cp) {
    if (cp < 0x20) {
      if (cp != 0) text.push_back(static_cast<char>(cp));
      return;
    }
    if (cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return;  // DEL and the C1 controls
    const std::optional<std::uint8_t> byte = ui::UnicodeToCp437(cp);
    text.push_back(byte && *byte >= 0x20 ? static_cast<char>(*byte) : ui::Event::kPasteSubstitute);
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == '\r' || b == '\n') {
      text.push_back('\n');
      i += b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (b < 0x80) {
      put(b);
      ++i;
      continue;
    }
    if (eight_bit_) {
      const char32_t cp = (*eight_bit_)[b - 0x80];
      if (cp == 0) {
        text.push_back(ui::Event::kPasteSubstitute);
      } else {
        put(cp);
      }
      ++i;
      continue;
    }
    const Utf8Lead utf8 = ReadUtf8Lead(b);
    char32_t cp = utf8.bits;
    std::size_t taken = 1;
    while (utf8.length != 0 && taken < utf8.length && i + taken < bytes.size() &&
           IsUtf8Continuation(static_cast<std::uint8_t>(bytes[i + taken]))) {
      cp = (cp << 6) | (static_cast<std::uint8_t>(bytes[i + taken]) & 0x3F);
      ++taken;
    }
    i += taken;
    if (utf8.length == 0 || taken < utf8.length || !IsUtf8Character(cp, utf8)) {
      text.push_back(ui::Event::kPasteSubstitute);  // not UTF-8: a character unknown
    } else {
      put(cp);
    }
  }
  return text;
}

}  // namespace terminal
