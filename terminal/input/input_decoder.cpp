#include "terminal/input/input_decoder.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/input/key_sequences.h"
#include "ui/cp437.h"
#include "ui/keys.h"

namespace terminal {
namespace {

constexpr std::uint8_t kEscByte = 0x1B;
// Longer than any key or mouse report; a CSI that grows past it is junk.
constexpr std::size_t kMaxSequence = 32;
// Reports of modes kept unread at most; older ones give way.
constexpr std::size_t kMaxReports = 8;
// The markers of a bracketed paste: ESC [ 200 ~ starts it, ESC [ 201 ~ ends it.
constexpr int kPasteStartNumber = 200;
constexpr std::string_view kPasteEnd = "\x1B[201~";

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
bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }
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
    if (eight_bit_ || !IsContinuation(dropped)) ++paste_left_out_;
    paste_.erase(kMostPasteBytes, 1);
  }
}

void InputDecoder::EndPaste() {
  in_paste_ = false;
  if (paste_.size() > kMostPasteBytes) {
    for (std::size_t i = kMostPasteBytes; i < paste_.size(); ++i) {
      if (eight_bit_ || !IsContinuation(static_cast<std::uint8_t>(paste_[i]))) ++paste_left_out_;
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
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t min_cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2, cp = b & 0x1F, min_cp = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, cp = b & 0x0F, min_cp = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, cp = b & 0x07, min_cp = 0x10000;
    }
    std::size_t taken = 1;
    while (length != 0 && taken < length && i + taken < bytes.size() &&
           IsContinuation(static_cast<std::uint8_t>(bytes[i + taken]))) {
      cp = (cp << 6) | (static_cast<std::uint8_t>(bytes[i + taken]) & 0x3F);
      ++taken;
    }
    i += taken;
    if (length == 0 || taken < length || cp < min_cp || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      text.push_back(ui::Event::kPasteSubstitute);  // not UTF-8: a character unknown
    } else {
      put(cp);
    }
  }
  return text;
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
  if (third == '[') {  // Linux console F1..F5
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
  if (third == 'M') {  // X10 mouse report: three raw bytes follow
    if (buffer_.size() < 6) return Parse::kNeedMore;
    const int cb = static_cast<std::uint8_t>(buffer_[3]) - 32;
    const int col = static_cast<std::uint8_t>(buffer_[4]) - 32;
    const int row = static_cast<std::uint8_t>(buffer_[5]) - 32;
    Consume(6);
    if ((cb & 3) == 3 && (cb & 96) == 0) {
      // X10 does not say which button was released; the left one is the
      // only one the program follows.
      EmitMouse(0, col, row, /*release=*/true);
    } else {
      EmitMouse(cb, col, row, /*release=*/false);
    }
    return Parse::kDone;
  }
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
    const char final_byte = static_cast<char>(b);
    Consume(i + 1);
    if (final_byte == 'y' && params.size() > 2 && params[0] == '?' && params.back() == '$') {
      const auto report = NumericParams(std::string_view(params).substr(1, params.size() - 2));
      if (report && report->size() == 2) {
        if (reports_.size() >= kMaxReports) reports_.pop_front();
        reports_.push_back(ModeReport{(*report)[0], (*report)[1]});
      }
      return Parse::kDone;
    }
    if (!params.empty() && params[0] == '<') {
      if (final_byte == 'M' || final_byte == 'm') ParseSgrMouse(params.substr(1), final_byte);
      return Parse::kDone;
    }
    const auto numbers = NumericParams(params);
    if (!numbers) return Parse::kDone;
    const int first = (*numbers)[0];
    const int second = numbers->size() > 1 ? (*numbers)[1] : 0;
    if (final_byte == 'R' && cursor_reports_due_ > 0 && numbers->size() == 2 && first > 1) {
      --cursor_reports_due_;
      cursor_report_ = CursorReport{first, second};
      return Parse::kDone;
    }
    if (final_byte == '~' && numbers->size() == 1 && first == kPasteStartNumber) {
      in_paste_ = true;
      return Parse::kDone;
    }
    KeyModifier modifier = ModifierOf(second);
    if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
      if (final_byte == '^') modifier = second == 0 ? KeyModifier::kCtrl : KeyModifier::kOther;
      if (final_byte == '$') modifier = second == 0 ? KeyModifier::kShift : KeyModifier::kOther;
      if (final_byte == '@') modifier = KeyModifier::kOther;
      EmitKey(NumberedKeyCode(first, modifier));
      return Parse::kDone;
    }
    EmitKey(CsiLetterKeyCode(final_byte, !params.empty(), modifier));
    return Parse::kDone;
  }
  if (buffer_.size() > kMaxSequence) {
    buffer_.clear();
    discarding_ = true;
  }
  return Parse::kNeedMore;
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
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t min_cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min_cp = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min_cp = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min_cp = 0x10000;
  } else {
    // Not a UTF-8 lead: an 8-bit meta byte, or a stray byte.
    EmitKey(ui::key::AltKey(static_cast<char>(lead & 0x7F)));
    Consume(1);
    return Parse::kDone;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= buffer_.size()) return Parse::kNeedMore;
    const auto b = static_cast<std::uint8_t>(buffer_[i]);
    if (!IsContinuation(b)) {
      if (i == 1 && IsAsciiLetter(lead & 0x7F)) {
        EmitKey(ui::key::AltLetter(static_cast<char>(lead & 0x7F)));
      }
      Consume(i);
      return Parse::kDone;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  Consume(length);
  if (cp < min_cp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Parse::kDone;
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

// `button_code` is xterm's: low two bits the button, +32 motion, +64 wheel;
// Shift, Meta and Ctrl (4, 8, 16) are ignored.
void InputDecoder::EmitMouse(int button_code, int col, int row, bool release) {
  // Cells count from 1: a report of cell 0 is malformed.
  if (col < 1 || row < 1) return;
  const int button = button_code & 3;
  if (button_code & 128) return;  // buttons 8 and up
  if (button_code & 64) {
    if (release) return;
    if (button == 0) events_.push_back(ui::Event::Mouse(ui::EventKind::kWheelUp, col, row));
    if (button == 1) events_.push_back(ui::Event::Mouse(ui::EventKind::kWheelDown, col, row));
    return;
  }
  if (button != 0) return;
  if (release) {
    events_.push_back(ui::Event::Mouse(ui::EventKind::kMouseUp, col, row));
  } else if (button_code & 32) {
    events_.push_back(ui::Event::Mouse(ui::EventKind::kMouseDrag, col, row));
  } else {
    const std::int64_t now = clock_();
    const bool double_click =
        have_press_ && col == press_col_ && row == press_row_ && now - press_ms_ <= kDoubleClickMs;
    // After a double click the next press starts afresh.
    have_press_ = !double_click;
    press_col_ = col;
    press_row_ = row;
    press_ms_ = now;
    events_.push_back(ui::Event::Mouse(ui::EventKind::kMouseDown, col, row, double_click));
  }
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
