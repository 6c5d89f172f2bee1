// The configuration reader on any bytes: the board's name is the first line
// up to CR, LF, 0x1A or the end, cut at 255 characters, whatever else follows;
// of a UTF-8 text, its characters in code page 437.
#include "app/configuration.h"

#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "document/text_encoding.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  // A long first line comes up without a huge input: the front repeated.
  const int repeat = 1 + input.Below(8) * 64;
  const std::string_view unit = input.Rest();
  std::string bytes;
  for (int i = 0; i < repeat; ++i) bytes += unit;

  // The reader looks in the current directory; the scratch directory holds
  // nothing but the configuration file.
  static const bool in_scratch = ::chdir(fuzz::ScratchDir::Path().c_str()) == 0;
  FUZZ_CHECK(in_scratch);
  fuzz::WriteFile(app::kConfigurationFileName, bytes);

  // A UTF-8 text is read as its characters (valid, so a sequence's length
  // is its lead byte's), a byte order mark at the start left out.
  document::Utf8Scan scan;
  scan.Feed(std::string_view(bytes).substr(0, bytes.find('\x1A')));
  const bool utf8 = scan.IsUtf8();
  std::string expected;
  for (std::size_t at = utf8 && bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0; at < bytes.size();) {
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    if (lead == '\r' || lead == '\n' || lead == 0x1A || expected.size() == 255) break;
    if (!utf8 || lead < 0x80) {
      expected += static_cast<char>(lead);
      ++at;
      continue;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (bytes[at + i] & 0x3F);
    expected += static_cast<char>(document::Cp437ForText(cp).byte);
    at += length;
  }
  std::string bbs_name = "left over";
  app::ReadConfiguration(bbs_name);
  FUZZ_CHECK(bbs_name == expected);
  // Reading never changes the file.
  FUZZ_CHECK(fuzz::ReadFile(app::kConfigurationFileName) == bytes);
  return 0;
}
