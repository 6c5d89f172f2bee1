#include "generator/board_file_view.h"

#include <cstdint>
#include <optional>

#include "ui/cp437.h"

namespace generator {
namespace {

int AnsiNumber(int dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

std::string Sgr(int fg, int bg) {
  std::string out = "\x1b[0;";
  if (fg & 8) out += "1;";
  out += '3';
  out += static_cast<char>('0' + AnsiNumber(fg & 7));
  out += ";4";
  out += static_cast<char>('0' + AnsiNumber(bg & 7));
  out += 'm';
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<int> PipeCode(std::string_view bytes, std::size_t at) {
  if (bytes[at] != '|' || at + 2 >= bytes.size() || !IsDigit(bytes[at + 1]) ||
      !IsDigit(bytes[at + 2])) {
    return std::nullopt;
  }
  const int code = (bytes[at + 1] - '0') * 10 + (bytes[at + 2] - '0');
  if (code > 23) return std::nullopt;
  return code;
}

std::string FromPipeCodes(std::string_view bytes) {
  std::string out;
  int fg = 7, bg = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (const std::optional<int> code = PipeCode(bytes, i)) {
      if (*code < 16) {
        fg = *code;
      } else {
        bg = *code - 16;
      }
      out += Sgr(fg, bg);
      i += 2;
      continue;
    }
    out += bytes[i];
  }
  return out;
}

std::string FromCtrlA(std::string_view bytes) {
  constexpr std::string_view kLetters = "KBGCRMYW";
  std::string out;
  int fg = 7, bg = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x01') {
      out += bytes[i];
      continue;
    }
    if (++i >= bytes.size()) break;
    char op = bytes[i];
    if (op >= 'a' && op <= 'z') op = static_cast<char>(op - 'a' + 'A');
    if (const auto at = kLetters.find(op); at != std::string_view::npos) {
      fg = (fg & 8) | static_cast<int>(at);
    } else if (op == 'H') {
      fg |= 8;
    } else if (op == 'N') {
      fg = 7;
      bg = 0;
    } else if (op >= '0' && op <= '7') {
      bg = AnsiNumber(op - '0');
    } else if (op == 'L') {
      out += "\x1b[2J";
      continue;
    } else if (op == 'A') {
      out += '\x01';
      continue;
    } else {
      continue;
    }
    out += Sgr(fg, bg);
  }
  return out;
}

std::string FromAtX(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.substr(i, 5) == "@CLS@") {
      out += "\x1b[2J";
      i += 4;
      continue;
    }
    if (bytes[i] == '@' && i + 3 < bytes.size() && bytes[i + 1] == 'X' &&
        HexDigit(bytes[i + 2]) >= 0 && HexDigit(bytes[i + 3]) >= 0) {
      out += Sgr(HexDigit(bytes[i + 3]), HexDigit(bytes[i + 2]));
      i += 3;
      continue;
    }
    out += bytes[i];
  }
  return out;
}

std::string FromUtf8(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > bytes.size()) {
      out += b < 0x80 ? static_cast<char>(b) : '?';
      ++i;
      continue;
    }
    char32_t cp = b & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (bytes[i + k] & 0x3F);
    out += static_cast<char>(ui::UnicodeToCp437(cp).value_or('?'));
    i += length;
  }
  return out;
}

bool EndsWithInAnyCase(std::string_view name, std::string_view tail) {
  if (name.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = name[name.size() - tail.size() + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != tail[i]) return false;
  }
  return true;
}

}  // namespace

std::string AnsiOfBoardFile(std::string_view name, std::string_view bytes) {
  const auto slash = name.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (EndsWithInAnyCase(file, ".UTF8")) return FromUtf8(bytes);
  if (file.find('.') == std::string_view::npos) return FromAtX(bytes);
  if (EndsWithInAnyCase(file, ".MSG")) return FromPipeCodes(bytes);
  if (EndsWithInAnyCase(file, ".ANS")) return std::string(bytes);
  if (bytes.find('\x01') != std::string_view::npos) return FromCtrlA(bytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (PipeCode(bytes, i)) return FromPipeCodes(bytes);
  }
  return std::string(bytes);
}

}  // namespace generator
