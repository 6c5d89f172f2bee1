#include "generator/sauce.h"

#include <cstdint>

namespace generator {
namespace {

void Padded(std::string& out, std::string_view text, std::size_t size, char pad) {
  const std::string_view kept = text.substr(0, size);
  out += kept;
  out.append(size - kept.size(), pad);
}

void Number(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Digits(int value, int width) {
  std::string text = std::to_string(value);
  if (text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  }
  return text.substr(text.size() - static_cast<std::size_t>(width));
}

}  // namespace

std::string WithSauce(std::string file, const SauceFields& fields) {
  const auto size = static_cast<std::uint32_t>(file.size());
  file += '\x1A';
  file += "SAUCE00";
  Padded(file, fields.title, 35, ' ');
  Padded(file, "", 20, ' ');  // Author
  Padded(file, fields.group, 20, ' ');
  file += Digits(fields.date.year, 4) + Digits(fields.date.month, 2) + Digits(fields.date.day, 2);
  Number(file, size, 4);
  file += '\x01';  // DataType: character
  file += '\x01';  // FileType: ANSi
  Number(file, static_cast<std::uint32_t>(fields.width), 2);
  Number(file, static_cast<std::uint32_t>(fields.rows), 2);
  Number(file, 0, 2);  // TInfo3
  Number(file, 0, 2);  // TInfo4
  file += '\0';        // Comments
  file += '\0';        // TFlags
  Padded(file, "IBM VGA", 22, '\0');
  return file;
}

}  // namespace generator
