#include "app/command_output.h"

#include "app/shell.h"

namespace app {

std::string Prefix() { return std::string(kCommandName) + ": "; }

void Put(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace app
