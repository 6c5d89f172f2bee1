#include "generator/board_outputs.h"

#include <algorithm>

#include "document/labels.h"
#include "generator/ansi_writer.h"
#include "generator/ascii_writer.h"
#include "generator/board_codes.h"
#include "generator/cell_grid.h"
#include "generator/sauce.h"
#include "os/file_io.h"

namespace generator {
namespace {

struct Named {
  std::string name;  // the file's name after the bulletin's base name
  std::string bytes;
};

std::string FirstLine(const document::Bulletin& bulletin) {
  const int count = document::BulletinLineCount(bulletin);
  for (int number = 1; number <= count; ++number) {
    if (!bulletin.Line(number).empty()) return bulletin.Line(number);
  }
  return {};
}

// The names, after the bulletin's base name, of the files a target writes.
std::vector<std::string> TargetNames(Target target, bool lower) {
  switch (target) {
    case Target::kPlain:
      return {Extension(".ASC", lower), Extension(".ANS", lower)};
    case Target::kSynchronet:
    case Target::kMystic:
    case Target::kEnigma:
    case Target::kRenegade:
      return {Extension(".ASC", lower)};
    case Target::kWwiv:
      return {Extension(".MSG", lower)};
    case Target::kPcboard:
      return {""};
    case Target::kUtf8:
      return {Extension(".UTF8", lower)};
  }
  return {};
}

// Whether the target's files would take a name that an earlier target of the
// list writes.
bool Clashes(const OutputSettings& settings, Target target) {
  std::vector<std::string> taken;
  for (const Target earlier : settings.targets) {
    const std::vector<std::string> names = TargetNames(earlier, settings.lower_case);
    const bool clash = std::any_of(names.begin(), names.end(), [&taken](const std::string& n) {
      return std::find(taken.begin(), taken.end(), n) != taken.end();
    });
    if (earlier == target) return clash;
    if (!clash) taken.insert(taken.end(), names.begin(), names.end());
  }
  return false;
}

std::string DirectoryOf(const std::string& base) {
  const auto slash = base.find_last_of('/');
  return slash == std::string::npos ? "" : base.substr(0, slash + 1);
}

}  // namespace

std::string TargetFolder(const std::string& directory, const OutputSettings& settings,
                         Target target) {
  if (!Clashes(settings, target)) return "";
  return directory + std::string(TargetName(target));
}

std::string Extension(std::string_view upper, bool lower_case) {
  std::string ext(upper);
  if (lower_case) {
    for (char& c : ext) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return ext;
}

std::vector<OutputBytes> BoardOutputs(const std::string& base, const document::Bulletin& bulletin,
                                      bool clear_screen, std::string_view bbs_name,
                                      const os::Clock& clock, const OutputSettings& settings,
                                      int index_number) {
  const std::string dir = DirectoryOf(base);
  const std::string name = base.substr(dir.size());
  const bool lower = settings.lower_case;

  // The labels are made as the two writers make them, each from the clock.
  std::string ascii;
  std::string ansi;
  CellGrid cells;
  auto ascii_bytes = [&]() -> const std::string& {
    if (ascii.empty()) {
      ascii = AsciiBulletinBytes(bulletin, bbs_name,
                                 document::DateLabel(document::LabelStyle::kAscii, clock));
    }
    return ascii;
  };
  auto ansi_bytes = [&]() -> const std::string& {
    if (ansi.empty()) {
      ansi = AnsiBulletinBytes(bulletin, clear_screen, bbs_name,
                               document::DateLabel(document::LabelStyle::kAnsi, clock));
    }
    return ansi;
  };
  auto grid = [&]() -> const CellGrid& {
    if (cells.empty()) cells = CellsOfAnsi(ansi_bytes());
    return cells;
  };
  auto sauced = [&](std::string bytes) {
    if (!settings.sauce) return bytes;
    const CellGrid& shown = grid();
    SauceFields fields;
    const std::string title = FirstLine(bulletin);
    fields.title = title;
    fields.group = bbs_name;
    fields.date = clock();
    fields.width = ui::kScreenCols;
    fields.rows = static_cast<int>(shown.size());
    return WithSauce(std::move(bytes), fields);
  };

  std::vector<OutputBytes> outputs;
  for (const Target target : settings.targets) {
    std::vector<Named> files;
    switch (target) {
      case Target::kPlain:
        files.push_back({Extension(".ASC", lower), ascii_bytes()});
        files.push_back({Extension(".ANS", lower), sauced(ansi_bytes())});
        break;
      case Target::kSynchronet:
        files.push_back({Extension(".ASC", lower), CtrlACodedBytes(grid(), clear_screen)});
        break;
      case Target::kMystic:
      case Target::kEnigma:
      case Target::kRenegade:
        files.push_back({Extension(".ASC", lower), PipeCodedBytes(grid())});
        break;
      case Target::kWwiv:
        files.push_back({Extension(".MSG", lower), PipeCodedBytes(grid())});
        break;
      case Target::kPcboard:
        files.push_back({"", PcboardCodedBytes(grid(), clear_screen)});
        break;
      case Target::kUtf8:
        files.push_back({Extension(".UTF8", lower),
                         sauced(AnsiCodedBytes(grid(), Charset::kUtf8, clear_screen))});
        break;
    }
    const std::string folder = TargetFolder(dir, settings, target);
    const std::string where = folder.empty() ? dir : folder + "/";
    for (Named& file : files) {
      outputs.push_back({folder, where + name + file.name, std::move(file.bytes), target});
    }
    if (target == Target::kRenegade && index_number > 0) {
      // The names the board's bulletin menu takes them by.
      const std::string numbered = where + "BULLET" + std::to_string(index_number);
      outputs.push_back(
          {folder, numbered + Extension(".ANS", lower), sauced(ansi_bytes()), target});
      outputs.push_back(
          {folder, numbered + Extension(".ASC", lower), PipeCodedBytes(grid()), target});
    }
  }
  return outputs;
}

void WriteOutputs(const std::vector<OutputBytes>& outputs) {
  for (const OutputBytes& output : outputs) {
    if (!output.folder.empty()) os::MakeDirectory(output.folder);
    // Compared once the writer's lock is held: a second run writing the same
    // file meanwhile has then finished, and its bytes are the ones compared.
    os::OutputFile file = os::OutputFile::Create(output.path);
    if (os::FileHolds(output.path, output.bytes)) continue;  // left as it was
    file.Write(output.bytes);
    file.Close();
  }
}

void WriteBoardFiles(const std::string& base, const document::Bulletin& bulletin, bool clear_screen,
                     std::string_view bbs_name, const os::Clock& clock,
                     const OutputSettings& settings) {
  WriteOutputs(BoardOutputs(base, bulletin, clear_screen, bbs_name, clock, settings));
}

}  // namespace generator
