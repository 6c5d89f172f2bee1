#include "app/configuration.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "document/text_encoding.h"
#include "os/directory_listing.h"
#include "os/file_error.h"
#include "os/file_status.h"
#include "os/input_file.h"
#include "os/new_file.h"

namespace app {
namespace {

constexpr std::size_t kNameCapacity = 255;

}  // namespace

std::string FindConfigurationFile(const std::string& dir) {
  const std::string exact = kConfigurationFileName;
  if (os::FileExists(dir + "/" + exact)) return exact;
  return os::FirstNameInAnyCase(dir, exact).value_or(exact);
}

std::uint64_t ReadBbsName(const std::string& name, std::string& bbs_name) {
  os::InputFile file = os::InputFile::Open(name);
  document::TextReader text(file, document::TextIsUtf8(file));
  std::string line;
  // CR LF, LF alone and CR alone each end the line: a file written with
  // `echo` is read as one written by the program.
  for (int c = text.Peek();
       c != -1 && c != 0x0D && c != 0x0A && c != 0x1A && line.size() < kNameCapacity;
       c = text.Peek()) {
    line.push_back(static_cast<char>(text.Get()));
  }
  file.Close();
  bbs_name = line;
  return text.Replaced();
}

bool ReadOutputSettings(const std::string& name, generator::OutputSettings& settings,
                        generator::SettingsError& error) {
  os::InputFile file = os::InputFile::Open(name);
  std::vector<std::string> lines;
  std::string line;
  bool first = true;
  // Lines end as the name's does: CR LF, LF or CR; 0x1A ends the text.
  for (int c = file.Get();; c = file.Get()) {
    if (c == -1 || c == 0x1A || c == 0x0D || c == 0x0A) {
      if (!first) lines.push_back(line);
      first = false;
      line.clear();
      if (c == 0x0D && file.Peek() == 0x0A) file.Get();
      if (c == -1 || c == 0x1A) break;
      continue;
    }
    if (line.size() < 4096) line.push_back(static_cast<char>(c));
  }
  file.Close();
  if (generator::ParseSettingsLines(lines, settings, error)) return true;
  error.what = name + ", " + error.what;
  return false;
}

std::uint64_t ReadConfiguration(std::string& bbs_name) {
  // The exact name, the usual case, takes one look; a name in another case
  // is then looked for, and at (its entry may be a link to nothing).
  std::string name = kConfigurationFileName;
  bool exists = os::FileExists(name);
  if (!exists) {
    name = FindConfigurationFile(".");
    exists = os::FileExists(name);
  }
  if (exists) return ReadBbsName(name, bbs_name);
  // Created anew, never through a link (a dangling one planted by someone
  // else would make the program create a file of their choosing).
  const std::string bytes = std::string(kDefaultBbsName) + "\r\n";
  const os::NewFileOutcome written = os::WriteNewFile(name, bytes, 0666);
  if (written.step == os::FileOp::kCreate && written.error != 0) {
    // EEXIST: a name that stat() does not find but that is there, a link.
    os::ThrowFileError(written.error == EEXIST ? EACCES : written.error, os::FileOp::kCreate, name);
  }
  if (written.error != 0) os::ThrowFileError(written.error, os::FileOp::kWrite, name);
  // The name just written heads this run's bulletins too.
  bbs_name = kDefaultBbsName;
  return 0;
}

}  // namespace app
