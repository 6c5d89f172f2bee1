#include "app/command_line.h"

#include <iostream>

#include "app/configuration.h"
#include "app/shell.h"
#include "document/bulletin.h"
#include "document/bulletin_file.h"
#include "generator/ansi_writer.h"
#include "generator/ascii_writer.h"
#include "os/file_io.h"

namespace app {

std::string UsageText() {
  return "Usage: wren-slate\n"
         "       wren-slate --generate NAME.BUL [--clear-screen]\n"
         "       wren-slate --help | --version\n"
         "\n"
         "Without arguments, opens the bulletin editor on the terminal (80x25).\n"
         "  --generate NAME.BUL  write NAME.ASC and NAME.ANS beside NAME.BUL, with\n"
         "                       the board's name from Wrenslt.CFG in the current\n"
         "                       directory and today's date\n"
         "  --clear-screen       start NAME.ANS by clearing the caller's screen\n"
         "  --help               show this text\n"
         "  --version            show the version\n";
}

std::string GenerateBaseName(const std::string& bulletin_file) {
  const auto slash = bulletin_file.find_last_of('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = bulletin_file.find_last_of('.');
  if (dot == std::string::npos || dot <= name_start) return bulletin_file;
  return bulletin_file.substr(0, dot);
}

int GenerateFromFile(const std::string& bulletin_file, bool clear_screen, const os::Clock& clock,
                     std::ostream& err) {
  try {
    std::string bbs_name;
    ReadConfiguration(bbs_name);
    document::Bulletin bulletin;
    document::ClearBulletin(bulletin);
    document::ReadBulletinFile(bulletin_file, bulletin);
    const std::string base = GenerateBaseName(bulletin_file);
    generator::WriteAsciiBulletin(base, bulletin, bbs_name, clock);
    generator::WriteAnsiBulletin(base, bulletin, clear_screen, bbs_name, clock);
    return 0;
  } catch (const os::FileError& error) {
    err << os::RuntimeErrorLine(error) << '\n' << error.what() << ": " << error.path() << '\n';
    return error.code();
  }
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const os::Clock& clock) {
  if (args.size() == 1 && args[0] == "--help") {
    out << UsageText();
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << kProgramName << ' ' << kVersion << '\n';
    return 0;
  }
  std::optional<std::string> bulletin_file;
  bool clear_screen = false;
  bool valid = !args.empty();
  for (std::size_t i = 0; valid && i < args.size(); ++i) {
    if (args[i] == "--generate" && !bulletin_file && i + 1 < args.size()) {
      bulletin_file = args[++i];
    } else if (args[i] == "--clear-screen" && !clear_screen) {
      clear_screen = true;
    } else {
      valid = false;
    }
  }
  if (!valid || !bulletin_file) {
    err << UsageText();
    return kUsageExitCode;
  }
  return GenerateFromFile(*bulletin_file, clear_screen, clock, err);
}

std::optional<int> HandleCommandLine(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = RunCommandLine(args, std::cout, std::cerr, os::LocalDate);
  std::cout.flush();
  return code;
}

}  // namespace app
