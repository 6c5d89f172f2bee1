#include "app/shell.h"

namespace app {

ShellOutcome RunShell(AppState&) { return {0, std::string("Thanks for using Wren-Slate ") + kVersion, true}; }

}  // namespace app
