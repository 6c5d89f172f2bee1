#include "app/quoted_name.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace app {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The bytes that need no quoting anywhere in a name, one look a byte. Bytes
// from 0x80 are taken for the locale's characters (UTF-8).
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0; c < 256; ++c) {
    plain[c] =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
  }
  // NUL too, as the search of "%+,-./:=@_^" for it (its terminator) always had it.
  for (const char c : std::string_view("%+,-./:=@_^", 12))
    plain[static_cast<unsigned char>(c)] = true;
  return plain;
}();

bool IsPlain(unsigned char c) { return kPlain[c]; }

std::string Escaped(unsigned char c) {
  switch (c) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default: {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      return octal;
    }
  }
}

}  // namespace

std::string QuotedName(std::string_view name) {
  // Most names are plain: one pass decides that.
  if (!name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
        return IsPlain(static_cast<unsigned char>(ch));
      })) {
    return std::string(name);
  }
  bool control = false;
  bool single_quote = false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    control = control || IsControl(c);
    single_quote = single_quote || c == '\'';
  }
  if (single_quote && !control) {
    const bool doubles_safe = name.find_first_of("\"$`\\!") == std::string_view::npos;
    // Built by appending: g++ 12 at -O3 gives a false -Wrestrict on "x" + string.
    if (doubles_safe) return std::string(1, '"').append(name).append(1, '"');
  }
  std::string out = "'";
  bool open = true;  // inside single quotes
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsControl(c)) {
      if (open) out += '\'';
      out.append("$'").append(Escaped(c)).append("'");
      open = false;
      continue;
    }
    if (!open) out += '\'';
    open = true;
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += ch;
    }
  }
  if (open) out += '\'';
  return out;
}

std::string QuotedOperand(std::string_view name) {
  std::string quoted = QuotedName(name);
  if (quoted == name) return std::string(1, '\'').append(quoted).append(1, '\'');
  return quoted;
}

}  // namespace app
