// The configuration reader on any bytes: the board's name is the first line
// up to CR, LF, 0x1A or the end, cut at 255 characters, whatever else follows.
#include "app/configuration.h"

#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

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

  std::string expected;
  for (const char c : bytes) {
    if (c == '\r' || c == '\n' || c == '\x1A') break;
    if (expected.size() < 255) expected += c;
  }
  std::string bbs_name = "left over";
  app::ReadConfiguration(bbs_name);
  FUZZ_CHECK(bbs_name == expected);
  // Reading never changes the file.
  FUZZ_CHECK(fuzz::ReadFile(app::kConfigurationFileName) == bytes);
  return 0;
}
