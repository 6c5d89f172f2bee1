#include "app/generate_files.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/bulletin_operands.h"
#include "app/command_output.h"
#include "app/configuration.h"
#include "app/quoted_name.h"
#include "app/shell.h"
#include "document/bulletin.h"
#include "document/bulletin_file.h"
#include "editor/wrap_rules.h"
#include "generator/board_outputs.h"
#include "generator/bulletin_index.h"
#include "os/directory_listing.h"
#include "os/file_error.h"
#include "os/file_status.h"

namespace app {
namespace {

std::string CurrentDirectory() {
  const std::optional<std::string> here = os::CurrentDirectory();
  return here ? QuotedName(*here) : std::string("the current directory");
}

// The bulletin as Load reads it, re-wrapped as the editor does when it
// opens, before Generate can run; what did not fit is reported on `err`.
document::Bulletin LoadForGenerate(const std::string& bulletin_file, std::FILE* err) {
  document::Bulletin bulletin;
  const document::BulletinRead read = document::ReadBulletinFile(bulletin_file, bulletin);
  // The files are still written, with all that fits; the lines say what
  // they lack.
  if (read.replaced != 0)
    Put(err, Prefix() + QuotedName(bulletin_file) + ": " + ReplacedText(read.replaced) + "\n");
  if (read.left_out != 0)
    Put(err, Prefix() + QuotedName(bulletin_file) + ": " + LeftOutText(read.left_out) + "\n");
  // The editor re-wraps the text as it opens, before Generate can run.
  editor::RewrapAll(bulletin.lines);
  return bulletin;
}

// The bulletins `files` of the directory `operand`, each numbered in its
// place, then the boards' lists of them; the lists only once every bulletin
// is written, so that no list numbers them otherwise than their files.
int GenerateIndexed(const std::string& operand, const std::vector<std::string>& files,
                    bool clear_screen, std::string_view bbs_name, const os::Clock& clock,
                    std::FILE* err, const generator::OutputSettings& settings) {
  const std::string directory = operand.back() == '/' ? operand : operand + "/";
  std::vector<generator::IndexedBulletin> indexed;
  int first_failure = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      const document::Bulletin bulletin = LoadForGenerate(files[i], err);
      std::vector<generator::OutputBytes> outputs =
          generator::BoardOutputs(GenerateBaseName(files[i]), bulletin, clear_screen, bbs_name,
                                  clock, settings, static_cast<int>(i + 1));
      generator::WriteOutputs(outputs);
      indexed.push_back({generator::BulletinTitle(bulletin), std::move(outputs)});
    } catch (const os::FileError& error) {
      Put(err, RuntimeErrorReport(error));
      if (first_failure == 0) first_failure = error.code();
    }
  }
  const std::string unwritten =
      "the lists of the bulletins in " + QuotedName(operand) + " are left as they were\n";
  if (first_failure != 0) {
    Put(err, Prefix() + unwritten);
    return first_failure;
  }
  const std::optional<std::string> here = os::CurrentDirectory();
  const std::string absolute =
      operand.front() == '/' || !here
          ? directory
          : (std::filesystem::path(*here) / directory).lexically_normal().string();
  generator::IndexError bad;
  const auto lists =
      generator::IndexOutputs(directory, absolute, indexed, bbs_name, clock, settings, bad);
  if (!lists) {
    Put(err, Prefix() + bad.what + "; " + unwritten);
    return kUsageExitCode;
  }
  try {
    generator::WriteOutputs(*lists);
  } catch (const os::FileError& error) {
    Put(err, RuntimeErrorReport(error));
    return error.code();
  }
  return 0;
}

}  // namespace

std::string GenerateBaseName(const std::string& bulletin_file) {
  const auto slash = bulletin_file.find_last_of('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = bulletin_file.find_last_of('.');
  if (dot == std::string::npos || dot <= name_start) return bulletin_file;
  return bulletin_file.substr(0, dot);
}

int GenerateFromFile(const std::string& bulletin_file, bool clear_screen, std::string_view bbs_name,
                     const os::Clock& clock, std::FILE* err,
                     const generator::OutputSettings& settings) {
  try {
    const document::Bulletin bulletin = LoadForGenerate(bulletin_file, err);
    const std::string base = GenerateBaseName(bulletin_file);
    generator::WriteBoardFiles(base, bulletin, clear_screen, bbs_name, clock, settings);
    return 0;
  } catch (const os::FileError& error) {
    Put(err, RuntimeErrorReport(error));
    return error.code();
  }
}

int GenerateFiles(const std::vector<std::string>& bulletin_files, bool clear_screen,
                  const os::Clock& clock, std::FILE* err, const SettingsOptions& options) {
  // The board's name heads every file; a run from cron must not make up a
  // configuration that the sysop never sees.
  const std::string configuration = FindConfigurationFile(".");
  if (!os::FileExists(configuration)) {
    Put(err, Prefix() + QuotedName(configuration) + " not found in " + CurrentDirectory() +
                 "; nothing written\n" + Prefix() +
                 "create it there with the board's name on its first line, or run " + kCommandName +
                 " there once without options\n");
    return kNoConfigurationExitCode;
  }
  std::string bbs_name;
  generator::OutputSettings settings;
  try {
    const std::uint64_t replaced = ReadBbsName(configuration, bbs_name);
    generator::SettingsError bad;
    if (!ReadOutputSettings(configuration, settings, bad)) {
      Put(err, Prefix() + bad.what + "; nothing written\n");
      return kUsageExitCode;
    }
    if (replaced != 0)
      Put(err, Prefix() + QuotedName(configuration) + ": " + ReplacedText(replaced) + "\n");
  } catch (const os::FileError& error) {
    Put(err, RuntimeErrorReport(error));
    return error.code();
  }
  if (options.targets) settings.targets = *options.targets;
  if (options.sauce) settings.sauce = true;
  if (options.lower_case) settings.lower_case = true;
  int first_failure = 0;
  for (const std::string& operand : bulletin_files) {
    NamedBulletins named;
    try {
      named = BulletinsNamedBy(operand);
    } catch (const os::FileError& error) {
      Put(err, RuntimeErrorReport(error));
      if (first_failure == 0) first_failure = error.code();
      continue;
    }
    for (const std::string& file : named.kept_text)
      Put(err, Prefix() + QuotedName(file) + ": a copy of unsaved text, not a bulletin; skipped\n");
    if (options.index) {
      const int code =
          GenerateIndexed(operand, named.bulletins, clear_screen, bbs_name, clock, err, settings);
      if (first_failure == 0) first_failure = code;
      continue;
    }
    for (const std::string& file : named.bulletins) {
      const int code = GenerateFromFile(file, clear_screen, bbs_name, clock, err, settings);
      if (first_failure == 0) first_failure = code;
    }
  }
  return first_failure;
}

}  // namespace app
