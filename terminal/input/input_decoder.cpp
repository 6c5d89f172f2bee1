#include "terminal/input/input_decoder.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/input/key_sequences.h"
#include "terminal/input/utf8_lead.h"
#include "ui/cp437.h"
#include "ui/keys.h"

namespace terminal {
namespace {

constexpr std::uint8_t kEscByte = 0x1B;
// Longer than any key or mouse report; a CSI that grows past it is junk.
constexpr std::size_t kMaxSequence = 32;
// Reports of modes kept unread at most; older ones give way.
constexpr std::size_t kMaxReports = 8;
// A bracketed paste starts with ESC [ 200 ~ (input_decoder_paste.cpp has its end).
constexpr int kPasteStartNumber = 200;

// Splits "1;5" into numbers; nothing when anything else stands there.
// An empty field is 0, as terminals mean by it.
std::optional<std::vector<int>> NumericParams(std::string_view text) {
  std::vector<int> params(1, 0);
  for (char c : text) {
    if (c == ';') {
      if (params.size() >= 8) return std::nullopt;
      params.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (params.back() > 100000) return std::nullopt;
      params.back() = params.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return params;
}

bool IsFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParamOrIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsAsciiLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

std::int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

InputDecoder::InputDecoder(MsClock clock, int escape_delay_ms)
    : clock_(clock ? std::move(clock) : MsClock(SteadyMs)),
      escape_delay_ms_(std::max(0, escape_delay_ms)) {}

int InputDecoder::MsUntilTimeout() const {
  if (!Pending()) return -1;
  const int delay = in_paste_ ? kPasteSilenceMs : escape_delay_ms_;
  const std::int64_t left = last_byte_ms_ + delay - clock_();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, delay));
}

std::optional<InputDecoder::ModeReport> InputDecoder::NextReport() {
  if (reports_.empty()) return std::nullopt;
  const ModeReport report = reports_.front();
  reports_.pop_front();
  return report;
}

void InputDecoder::SetEightBit(const std::array<char32_t, 128>& high) { eight_bit_ = high; }

std::optional<InputDecoder::CursorReport> InputDecoder::NextCursorReport() {
  std::optional<CursorReport> report = cursor_report_;
  cursor_report_.reset();
  return report;
}

std::optional<ui::Event> InputDecoder::Next() {
  if (events_.empty() && MsUntilTimeout() == 0) Timeout();
  if (events_.empty()) return std::nullopt;
  ui::Event event = events_.front();
  events_.pop_front();
  return event;
}

void InputDecoder::Add(std::uint8_t byte) {
  last_byte_ms_ = clock_();
  if (in_paste_) {
    AddToPaste(byte);
    return;
  }
  if (discarding_) {
    if (IsParamOrIntermediate(byte)) return;
    discarding_ = false;
    if (IsFinalByte(byte)) return;
  }
  buffer_.push_back(static_cast<char>(byte));
  Drain();
}

void InputDecoder::StartRead(std::uint8_t first) {
  if (in_paste_) return;
  if (buffer_.size() == 1 && static_cast<std::uint8_t>(buffer_[0]) == kEscByte && first != '[' &&
      first != 'O') {
    Timeout();
  }
}

void InputDecoder::Timeout() {
  if (in_paste_) {
    EndPaste();  // the end marker never came
    return;
  }
  discarding_ = false;
  if (buffer_.empty()) return;
  const auto lead = static_cast<std::uint8_t>(buffer_[0]);
  if (buffer_.size() == 1 && lead == kEscByte) {
    EmitKey(ui::key::kEsc);
  } else if (buffer_ == "\x1BO") {
    EmitKey(ui::key::AltLetter('O'));  // Alt+O with Shift or Caps Lock, not an SS3 key
  } else if (buffer_.size() == 1 && lead >= 0x80 && IsAsciiLetter(lead & 0x7F)) {
    EmitKey(ui::key::AltLetter(static_cast<char>(lead & 0x7F)));
  }
  // Anything else left waiting is a sequence cut short: dropped.
  buffer_.clear();
}

void InputDecoder::EmitKey(int code) {
  if (code != 0) events_.push_back(ui::Event::Key(code));
}

void InputDecoder::Consume(std::size_t count) { buffer_.erase(0, count); }

void InputDecoder::Drain() {
  while (!buffer_.empty() && !in_paste_ && ParseFront() == Parse::kDone) {
  }
  if (in_paste_ && !buffer_.empty()) {
    const std::string rest = std::exchange(buffer_, {});
    for (const char b : rest) AddToPaste(static_cast<std::uint8_t>(b));
  }
}

InputDecoder::Parse InputDecoder::ParseFront() {
  const auto b = static_cast<std::uint8_t>(buffer_[0]);
  if (b == kEscByte) return ParseEscape();
  if (b >= 0x80 && !eight_bit_) return ParseUtf8();
  Consume(1);
  if (b >= 0x80) {
    EmitCharacter((*eight_bit_)[b - 0x80]);
    return Parse::kDone;
  }
  switch (b) {
    case 0x00:
      break;  // NUL (Ctrl+Space) means nothing here
    case 0x08:
    case 0x7F:
      EmitKey(ui::key::kBackspace);
      break;
    case 0x0D:
      EmitKey(ui::key::kEnter);
      break;
    default:
      EmitKey(b);  // Tab, Ctrl+J (LF), other control codes and printable ASCII
      break;
  }
  return Parse::kDone;
}

InputDecoder::Parse InputDecoder::ParseEscape() {
  if (buffer_.size() < 2) return Parse::kNeedMore;  // Esc or a prefix: Timeout() decides
  const auto b = static_cast<std::uint8_t>(buffer_[1]);
  if (b == '[') return ParseCsi();
  if (b == 'O') return ParseSs3();
  if (b == kEscByte) {
    // Esc pressed twice; the second ESC may start a sequence of its own.
    EmitKey(ui::key::kEsc);
    Consume(1);
  } else if (b >= 0x20 && b < 0x7F) {
    // ESC and a printable byte in one read: a terminal sends Alt+key so,
    // while an Esc typed by a person arrives alone (StartRead). Alt+letter,
    // Alt+digit and the others the PC keyboard has are their codes, which
    // do nothing where no screen binds them; the rest (Alt+Space, Alt+.)
    // have no code and are dropped.
    EmitKey(ui::key::AltKey(static_cast<char>(b)));
    Consume(2);
  } else if (b == 0x7F || b == 0x08) {
    EmitKey(ui::key::kAltBackspace);
    Consume(2);
  } else if (b >= 0x80) {
    Consume(1);  // Alt + a non-ASCII character: the character alone
  } else {
    Consume(2);  // Alt + a control key: no meaning here
  }
  return Parse::kDone;
}

// Pre: buffer_ starts with ESC [.
InputDecoder::Parse InputDecoder::ParseCsi() {
  if (buffer_.size() < 3) return Parse::kNeedMore;
  const auto third = static_cast<std::uint8_t>(buffer_[2]);
  if (third == '[') return ParseLinuxFunctionKey();
  if (third == 'M') return ParseX10Mouse();
  for (std::size_t i = 2; i < buffer_.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(buffer_[i]);
    // rxvt ends shifted keys with '$' after one number, which is otherwise
    // an intermediate (as in a report of a mode, ESC [ ? Pm ; Ps $ y).
    const bool rxvt_shift =
        b == '$' && i > 2 && buffer_[2] != '?' &&
        std::string_view(buffer_).substr(2, i - 2).find(';') == std::string_view::npos;
    if (IsParamOrIntermediate(b) && !rxvt_shift) continue;
    if (!IsFinalByte(b) && !rxvt_shift) {
      Consume(i);  // cut short by a byte of its own: drop what came so far
      return Parse::kDone;
    }
    const std::string params = buffer_.substr(2, i - 2);
    Consume(i + 1);
    DispatchCsi(params, static_cast<char>(b));
    return Parse::kDone;
  }
  if (buffer_.size() > kMaxSequence) {
    buffer_.clear();
    discarding_ = true;
  }
  return Parse::kNeedMore;
}

// Pre: ESC [ `params` `final_byte` was the front of buffer_, now consumed:
// a report of a mode or of the cursor, a mouse report, the start of a
// paste, or a key.
void InputDecoder::DispatchCsi(const std::string& params, char final_byte) {
  if (final_byte == 'y' && params.size() > 2 && params[0] == '?' && params.back() == '$') {
    const auto report = NumericParams(std::string_view(params).substr(1, params.size() - 2));
    if (report && report->size() == 2) {
      if (reports_.size() >= kMaxReports) reports_.pop_front();
      reports_.push_back(ModeReport{(*report)[0], (*report)[1]});
    }
    return;
  }
  if (!params.empty() && params[0] == '<') {
    if (final_byte == 'M' || final_byte == 'm') ParseSgrMouse(params.substr(1), final_byte);
    return;
  }
  const auto numbers = NumericParams(params);
  if (!numbers) return;
  const int first = (*numbers)[0];
  const int second = numbers->size() > 1 ? (*numbers)[1] : 0;
  if (final_byte == 'R' && cursor_reports_due_ > 0 && numbers->size() == 2 && first > 1) {
    --cursor_reports_due_;
    cursor_report_ = CursorReport{first, second};
    return;
  }
  if (final_byte == '~' && numbers->size() == 1 && first == kPasteStartNumber) {
    in_paste_ = true;
    return;
  }
  KeyModifier modifier = ModifierOf(second);
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    if (final_byte == '^') modifier = second == 0 ? KeyModifier::kCtrl : KeyModifier::kOther;
    if (final_byte == '$') modifier = second == 0 ? KeyModifier::kShift : KeyModifier::kOther;
    if (final_byte == '@') modifier = KeyModifier::kOther;
    EmitKey(NumberedKeyCode(first, modifier));
    return;
  }
  EmitKey(CsiLetterKeyCode(final_byte, !params.empty(), modifier));
}

// Pre: buffer_ starts with ESC [ [: the Linux console's F1..F5.
InputDecoder::Parse InputDecoder::ParseLinuxFunctionKey() {
  if (buffer_.size() < 4) return Parse::kNeedMore;
  const auto fourth = static_cast<std::uint8_t>(buffer_[3]);
  if (fourth < 0x20 || fourth >= 0x7F) {
    Consume(3);
    return Parse::kDone;
  }
  EmitKey(LinuxFunctionKeyCode(static_cast<char>(fourth)));
  Consume(4);
  return Parse::kDone;
}

// Pre: buffer_ starts with ESC O. Old terminals put a modifier digit between
// the O and the final byte.
InputDecoder::Parse InputDecoder::ParseSs3() {
  for (std::size_t i = 2; i < buffer_.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(buffer_[i]);
    if ((b >= '0' && b <= '9') || b == ';') {
      if (i < 8) continue;
      Consume(i + 1);  // no key has this many
      return Parse::kDone;
    }
    if (!IsFinalByte(b)) {
      Consume(i);
      return Parse::kDone;
    }
    const auto numbers = NumericParams(buffer_.substr(2, i - 2));
    const char final_byte = static_cast<char>(b);
    Consume(i + 1);
    const KeyModifier modifier = numbers ? ModifierOf(numbers->back()) : KeyModifier::kOther;
    EmitKey(Ss3KeyCode(final_byte, modifier));
    return Parse::kDone;
  }
  return Parse::kNeedMore;
}

InputDecoder::Parse InputDecoder::ParseUtf8() {
  const auto lead = static_cast<std::uint8_t>(buffer_[0]);
  const Utf8Lead utf8 = ReadUtf8Lead(lead);
  if (utf8.length == 0) {
    // Not a UTF-8 lead: an 8-bit meta byte, or a stray byte.
    EmitKey(ui::key::AltKey(static_cast<char>(lead & 0x7F)));
    Consume(1);
    return Parse::kDone;
  }
  char32_t cp = utf8.bits;
  for (std::size_t i = 1; i < utf8.length; ++i) {
    if (i >= buffer_.size()) return Parse::kNeedMore;
    const auto b = static_cast<std::uint8_t>(buffer_[i]);
    if (!IsUtf8Continuation(b)) {
      if (i == 1 && IsAsciiLetter(lead & 0x7F)) {
        EmitKey(ui::key::AltLetter(static_cast<char>(lead & 0x7F)));
      }
      Consume(i);
      return Parse::kDone;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  Consume(utf8.length);
  if (!IsUtf8Character(cp, utf8)) return Parse::kDone;
  EmitCharacter(cp);
  return Parse::kDone;
}

void InputDecoder::EmitCharacter(char32_t cp) {
  if (cp == 0) return;
  const std::optional<std::uint8_t> byte = ui::UnicodeToCp437(cp);
  // The glyphs of the control codes stay out: typed, they would pose as keys.
  EmitKey(byte && *byte >= 0x20 ? *byte : ui::key::kUntypable);
}

void InputDecoder::ParseSgrMouse(const std::string& params, char final_byte) {
  const auto numbers = NumericParams(params);
  if (!numbers || numbers->size() != 3) return;
  EmitMouse((*numbers)[0], (*numbers)[1], (*numbers)[2], final_byte == 'm');
}

int EscapeDelayFromEnvironment(const char* value) {
  constexpr int kMostMs = 60000;
  if (value == nullptr || *value == '\0') return InputDecoder::kDefaultEscapeDelayMs;
  int ms = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return InputDecoder::kDefaultEscapeDelayMs;
    ms = ms * 10 + (*c - '0');
    if (ms > kMostMs) return InputDecoder::kDefaultEscapeDelayMs;
  }
  return ms;
}

}  // namespace terminal
