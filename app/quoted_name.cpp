#include "app/quoted_name.h"

#include <cstdio>
#include <cstring>

namespace app {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Needs no quoting anywhere in a name. Bytes from 0x80 are taken for the
// locale's characters (UTF-8).
bool IsPlain(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80 ||
         std::strchr("%+,-./:=@_^", c) != nullptr;
}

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
  bool plain = !name.empty();
  bool control = false;
  bool single_quote = false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    plain = plain && IsPlain(c);
    control = control || IsControl(c);
    single_quote = single_quote || c == '\'';
  }
  if (plain) return std::string(name);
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
