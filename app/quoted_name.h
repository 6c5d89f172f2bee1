// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// File names in messages on standard error, quoted as the shell would need
// them and as coreutils' messages show them: a name of letters, digits and
// "%+,-./:=@_^" as it is; any other in single quotes (in double quotes when
// it holds a single quote and nothing else that needs quoting), with each
// control character outside the quotes as $'\n' (or $'\ooo' in octal), so
// that no byte of a name can move the terminal's cursor or change its modes.
#pragma once

#include <string>
#include <string_view>

namespace app {

std::string QuotedName(std::string_view name);
// The same, but in single quotes also when it needs none, as coreutils
// names an operand in a complaint about it ("extra operand 'x'").
std::string QuotedOperand(std::string_view name);

}  // namespace app
