#include "app/command_line.h"

#include <getopt.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/bulletin_operands.h"
#include "app/command_output.h"
#include "app/configuration.h"
#include "app/quoted_name.h"
#include "app/shell.h"
#include "app/view_display_file.h"
#include "document/bulletin.h"
#include "document/bulletin_file.h"
#include "document/version.h"
#include "editor/wrap_rules.h"
#include "generator/board_outputs.h"
#include "generator/bulletin_index.h"
#include "os/directory_listing.h"
#include "os/file_error.h"
#include "os/file_status.h"

// The text goes to C streams, not C++ ones: <iostream> would construct its
// streams and the C++ locales at every start of the interactive program,
// and the C++ library's stream and locale code linked in would cost the
// binding of some fifty more C library functions at each start.

namespace app {
namespace {

// getopt_long's codes for the options that have no short form.
constexpr int kClearScreenCode = 256;
constexpr int kViewCode = 257;
constexpr int kTargetCode = 258;
constexpr int kSauceCode = 259;
constexpr int kLowerCaseCode = 260;
constexpr int kIndexCode = 261;

const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"generate", no_argument, nullptr, 'g'},
    {"clear-screen", no_argument, nullptr, kClearScreenCode},
    {"view", required_argument, nullptr, kViewCode},
    {"target", required_argument, nullptr, kTargetCode},
    {"sauce", no_argument, nullptr, kSauceCode},
    {"lower-case", no_argument, nullptr, kLowerCaseCode},
    {"index", no_argument, nullptr, kIndexCode},
    {nullptr, 0, nullptr, 0},
};

int Misuse(std::FILE* err, const std::string& what) {
  Put(err, Prefix() + what + "\nTry '" + kCommandName + " --help' for more information.\n");
  return kUsageExitCode;
}

// What getopt_long refused, in its own words; `element` is the argument it
// was reading.
std::string Refusal(int optopt_code, const std::string& element) {
  if (optopt_code == 0) return "unrecognized option " + QuotedOperand(element);
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && o.val == optopt_code && o.has_arg == required_argument) {
      return std::string("option '--") + o.name + "' requires an argument";
    }
  }
  const auto equals = element.find('=');
  if (element.rfind("--", 0) == 0 && equals != std::string::npos) {
    for (const option& o : kLongOptions) {
      if (o.name != nullptr && o.val == optopt_code) {
        return std::string("option '--") + o.name + "' doesn't allow an argument";
      }
    }
  }
  return "invalid option -- '" + std::string(1, static_cast<char>(optopt_code)) + "'";
}

// --view FILE, with the other arguments `rest`: the file read before the
// terminal is touched, then shown by `view`.
int RunView(const std::string& file, const std::vector<std::string>& rest, bool generate,
            bool clear_screen, std::FILE* err, const DisplayViewer& view) {
  if (generate) return Misuse(err, "options '--view' and '--generate' exclude each other");
  if (clear_screen) return Misuse(err, "option '--clear-screen' needs '--generate'");
  if (!rest.empty()) return Misuse(err, "extra operand '" + rest.front() + "'");
  std::string bytes;
  try {
    bytes = ReadDisplayFile(file);
  } catch (const os::FileError& error) {
    Put(err, RuntimeErrorReport(error));
    return error.code();
  }
  if (!view) {
    Put(err, Prefix() + "no terminal to show " + file + " on\n");
    return 1;
  }
  return view(file, bytes);
}

// The bulletin that a display file's name points to: beside it under the
// same base name, ".BUL" or, failing that, ".bul" when only that exists.
std::string MeantBulletin(const std::string& display_file) {
  const std::string base = GenerateBaseName(display_file);
  if (!os::FileExists(base + ".BUL") && os::FileExists(base + ".bul")) return base + ".bul";
  return base + ".BUL";
}

}  // namespace

std::string UsageText() {
  return "Usage: wren-slate [FILE.BUL]\n"
         "  or:  wren-slate --generate [--clear-screen] [--target=LIST] [--sauce]\n"
         "                  [--lower-case] FILE.BUL|DIRECTORY...\n"
         "  or:  wren-slate --generate --index [OPTION]... DIRECTORY...\n"
         "  or:  wren-slate --view FILE.ANS|FILE.ASC\n"
         "Compose a bulletin-board system's bulletins on a terminal of 80x24 or more.\n"
         "Without options, opens the bulletin editor on the terminal, on FILE.BUL\n"
         "when it is named (an empty bulletin when there is no such file).\n"
         "\n"
         "  -g, --generate      write FILE.ASC and FILE.ANS beside each FILE.BUL, as\n"
         "                      Load, the editor and Generate write them, with the\n"
         "                      board's name from Wrenslt.CFG in the current\n"
         "                      directory and today's date; a DIRECTORY stands for\n"
         "                      every *.BUL file in it\n"
         "      --clear-screen  with --generate: start each .ANS file by clearing\n"
         "                      the caller's screen\n"
         "      --target=LIST   with --generate: write the display files of each board\n"
         "                      in the comma-separated LIST: plain (FILE.ASC, FILE.ANS),\n"
         "                      synchronet, mystic, enigma, wwiv, renegade, pcboard, utf8\n"
         "      --sauce         with --generate: a SAUCE record on each ANSI file\n"
         "      --lower-case    with --generate: lower-case extensions\n"
         "      --index         with --generate: also write, in each DIRECTORY, the\n"
         "                      list of its bulletins that synchronet (bullseye.cfg),\n"
         "                      renegade (BULLETIN menu, BULLETn files) and pcboard\n"
         "                      (BLT, BLT.LST) keep, numbered in name order\n"
         "      --view FILE     show a display file (.ANS, .ASC) on the terminal as a\n"
         "                      caller's 80-column ANSI terminal shows it\n"
         "  -h, --help          show this help and exit\n"
         "  -V, --version       show the version and exit\n"
         "  --                  end the options (for a name that starts with '-')\n"
         "\n"
         "Exit status: 0 on success, 2 for a bad option or setting or a missing\n"
         "Wrenslt.CFG, "
         "otherwise the run-time error number of the first file that failed.\n";
}

namespace {

// What the options asked for.
struct Options {
  bool generate = false;
  bool clear_screen = false;
  std::optional<std::string> view_file;
  SettingsOptions settings;
  const char* generate_only = nullptr;  // an option that needs --generate
};

// Reads the options of `argv` (getopt_long, which reorders it), leaving
// optind at the first operand. An exit code when the options are answered
// at once: --help, --version, or a misuse.
std::optional<int> ReadOptions(int argc, char** argv, std::FILE* out, std::FILE* err,
                               Options& options) {
  optind = 0;  // a fresh scan, whatever an earlier call left
  opterr = 0;  // the messages are ours
  for (;;) {
    const int code = getopt_long(argc, argv, "hVg", kLongOptions, nullptr);
    if (code == -1) return std::nullopt;
    switch (code) {
      case 'h':
        Put(out, UsageText());
        return 0;
      case 'V':
        Put(out, std::string(kProgramName) + ' ' + document::kVersion + '\n');
        return 0;
      case 'g':
        options.generate = true;
        break;
      case kClearScreenCode:
        options.clear_screen = true;
        break;
      case kViewCode:
        options.view_file = optarg;
        break;
      case kTargetCode: {
        generator::SettingsError bad;
        options.settings.targets = generator::ParseTargetList(optarg, bad);
        if (!options.settings.targets) return Misuse(err, "option '--target': " + bad.what);
        options.generate_only = "--target";
        break;
      }
      case kSauceCode:
        options.settings.sauce = true;
        options.generate_only = "--sauce";
        break;
      case kLowerCaseCode:
        options.settings.lower_case = true;
        options.generate_only = "--lower-case";
        break;
      case kIndexCode:
        options.settings.index = true;
        options.generate_only = "--index";
        break;
      default:
        return Misuse(err, Refusal(optopt, argv[optind - 1]));
    }
  }
}

// The operands of --generate, refused before anything is written: a slip
// of tab completion must not regenerate a bulletin unasked (the display
// files are what is written, never what is read), and --index lists
// directories only.
std::optional<int> RefusedGenerateOperand(const std::vector<std::string>& operands,
                                          const SettingsOptions& settings, std::FILE* err) {
  if (operands.empty()) return Misuse(err, "missing file operand after '--generate'");
  for (const std::string& operand : operands) {
    if (NamesADisplayFile(operand)) {
      return Misuse(err, QuotedOperand(operand) +
                             " is a display file that --generate writes; name the bulletin, " +
                             QuotedOperand(MeantBulletin(operand)));
    }
    if (settings.index && !os::IsDirectory(operand)) {
      return Misuse(err, "option '--index' lists the bulletins of a directory; " +
                             QuotedOperand(operand) + " is not one");
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> RunCommandLine(const std::vector<std::string>& args, std::FILE* out,
                                  std::FILE* err, const os::Clock& clock, const DisplayViewer& view,
                                  std::string* edit_file) {
  // getopt_long reorders its array, so it works on copies.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back(kCommandName);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  Options options;
  if (const auto answered =
          ReadOptions(static_cast<int>(words.size()), argv.data(), out, err, options)) {
    return answered;
  }
  const std::vector<std::string> operands(argv.begin() + optind, argv.end() - 1);
  if (options.generate_only != nullptr && !options.generate) {
    return Misuse(err, std::string("option '") + options.generate_only + "' needs '--generate'");
  }
  if (options.view_file) {
    return RunView(*options.view_file, operands, options.generate, options.clear_screen, err, view);
  }
  if (!options.generate) {
    // One bulletin to open, as `nano NAME` opens one.
    const std::size_t takes = edit_file != nullptr ? 1 : 0;
    if (operands.size() > takes) {
      return Misuse(err, "extra operand " + QuotedOperand(operands[takes]));
    }
    if (options.clear_screen) return Misuse(err, "option '--clear-screen' needs '--generate'");
    if (!operands.empty()) *edit_file = operands.front();
    return std::nullopt;
  }
  if (const auto refused = RefusedGenerateOperand(operands, options.settings, err)) return refused;
  return GenerateFiles(operands, options.clear_screen, clock, err, options.settings);
}

std::optional<int> HandleCommandLine(int argc, char** argv, const DisplayViewer& view,
                                     std::string& edit_file) {
  if (argc <= 1) return std::nullopt;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::optional<int> code =
      RunCommandLine(args, stdout, stderr, os::LocalDate, view, &edit_file);
  // The text asked for must not vanish unnoticed (a full disk, a closed pipe).
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Put(stderr, std::string(kCommandName) + ": write error on standard output\n");
    return 1;
  }
  return code;
}

}  // namespace app
