#include "generator/bulletin_index.h"

#include <algorithm>

#include "generator/board_codes.h"
#include "generator/cell_grid.h"
#include "generator/sauce.h"
#include "ui/screen.h"

namespace generator {
namespace {

constexpr std::uint8_t kMenuColour = 0x07;

// The menu's rows: number and title for each bulletin.
CellGrid MenuCells(const std::vector<IndexedBulletin>& bulletins) {
  CellGrid grid;
  for (std::size_t i = 0; i < bulletins.size(); ++i) {
    std::string number = std::to_string(i + 1);
    if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
    const std::string text = number + "  " + bulletins[i].title;
    std::vector<ui::Cell> row;
    for (const char c : text.substr(0, static_cast<std::size_t>(ui::kScreenCols - 1))) {
      row.push_back(ui::Cell{static_cast<std::uint8_t>(c), kMenuColour});
    }
    grid.push_back(std::move(row));
  }
  return grid;
}

// The bulletin's file of the target: the first of its files that the target
// wrote.
const OutputBytes* FileOf(const IndexedBulletin& bulletin, Target target) {
  const auto found = std::find_if(bulletin.files.begin(), bulletin.files.end(),
                                  [target](const OutputBytes& o) { return o.target == target; });
  return found == bulletin.files.end() ? nullptr : &*found;
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string BulletinTitle(const document::Bulletin& bulletin) {
  const int count = document::BulletinLineCount(bulletin);
  for (int number = 1; number <= count; ++number) {
    const std::string& line = bulletin.Line(number);
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
  }
  return {};
}

std::optional<std::vector<OutputBytes>> IndexOutputs(
    const std::string& directory, const std::string& absolute_directory,
    const std::vector<IndexedBulletin>& bulletins, std::string_view bbs_name,
    const os::Clock& clock, const OutputSettings& settings, IndexError& error) {
  const bool lower = settings.lower_case;
  const CellGrid menu = MenuCells(bulletins);
  const std::string root = absolute_directory.empty() || absolute_directory.back() == '/'
                               ? absolute_directory
                               : absolute_directory + "/";
  std::vector<OutputBytes> outputs;
  for (const Target target : settings.targets) {
    const std::string folder = TargetFolder(directory, settings, target);
    const std::string where = folder.empty() ? directory : folder + "/";
    switch (target) {
      case Target::kSynchronet: {
        std::string list = "0\n";
        for (const IndexedBulletin& bulletin : bulletins) {
          const OutputBytes* file = FileOf(bulletin, target);
          if (file == nullptr) continue;
          list += root + file->path.substr(directory.size()) + "\n";
        }
        outputs.push_back({folder, where + "bullseye.cfg", std::move(list), target});
        outputs.push_back({folder, where + "bullseye.asc", CtrlACodedBytes(menu, false), target});
        break;
      }
      case Target::kRenegade: {
        std::string ansi = AnsiCodedBytes(menu, Charset::kCp437, false);
        if (settings.sauce) {
          SauceFields fields;
          fields.title = "Bulletins";
          fields.group = bbs_name;
          fields.date = clock();
          fields.width = ui::kScreenCols;
          fields.rows = static_cast<int>(menu.size());
          ansi = WithSauce(std::move(ansi), fields);
        }
        outputs.push_back(
            {folder, where + "BULLETIN" + Extension(".ANS", lower), std::move(ansi), target});
        outputs.push_back(
            {folder, where + "BULLETIN" + Extension(".ASC", lower), PipeCodedBytes(menu), target});
        break;
      }
      case Target::kPcboard: {
        std::string list;
        for (const IndexedBulletin& bulletin : bulletins) {
          const OutputBytes* file = FileOf(bulletin, target);
          if (file == nullptr) continue;
          const std::string name = NameOf(file->path);
          if (name.size() > kPcboardListNameSize) {
            error.what = "'" + name + "' is longer than the " +
                         std::to_string(kPcboardListNameSize) + " bytes that PCBoard's " +
                         "BLT.LST holds for a name";
            return std::nullopt;
          }
          list += name + std::string(kPcboardListNameSize - name.size(), ' ');
        }
        outputs.push_back({folder, where + "BLT", PcboardCodedBytes(menu, false), target});
        outputs.push_back(
            {folder, where + "BLT" + Extension(".LST", lower), std::move(list), target});
        break;
      }
      default:
        break;
    }
  }
  // A bulletin named as a list ("BLT.BUL" for pcboard) keeps its file.
  for (const IndexedBulletin& bulletin : bulletins) {
    for (const OutputBytes& file : bulletin.files) {
      for (const OutputBytes& list : outputs) {
        if (list.path == file.path) {
          error.what = "the list " + list.path + " would overwrite a bulletin's file of that name";
          return std::nullopt;
        }
      }
    }
  }
  return outputs;
}

}  // namespace generator
