#include "generator/board_outputs.h"

#include <algorithm>

#include "document/labels.h"
#include "generator/ansi_writer.h"
#include "generator/ascii_writer.h"
#include "generator/board_codes.h"
#include "generator/cell_grid.h"
#include "generator/sauce.h"
#include "os/file_status.h"
#include "os/make_directory.h"
#include "os/output_file.h"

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

namespace {

// A bulletin's display bytes, each made once when first asked for: the two
// writers' files (their labels made from the clock, as the writers make
// them), the cells the .ANS shows, and SAUCE when the settings ask for it.
class Renderings {
 public:
  Renderings(const document::Bulletin& bulletin, bool clear_screen, std::string_view bbs_name,
             const os::Clock& clock, bool sauce)
      : bulletin_(bulletin),
        clear_screen_(clear_screen),
        bbs_name_(bbs_name),
        clock_(clock),
        sauce_(sauce) {}

  const std::string& Ascii() {
    if (ascii_.empty()) {
      ascii_ = AsciiBulletinBytes(bulletin_, bbs_name_,
                                  document::DateLabel(document::LabelStyle::kAscii, clock_));
    }
    return ascii_;
  }

  const std::string& Ansi() {
    if (ansi_.empty()) {
      ansi_ = AnsiBulletinBytes(bulletin_, clear_screen_, bbs_name_,
                                document::DateLabel(document::LabelStyle::kAnsi, clock_));
    }
    return ansi_;
  }

  const CellGrid& Cells() {
    if (cells_.empty()) cells_ = CellsOfAnsi(Ansi());
    return cells_;
  }

  // `bytes`, an ANSI file, with its SAUCE record when one is asked for.
  std::string Sauced(std::string bytes) {
    if (!sauce_) return bytes;
    SauceFields fields;
    const std::string title = FirstLine(bulletin_);
    fields.title = title;
    fields.group = bbs_name_;
    fields.date = clock_();
    fields.width = ui::kScreenCols;
    fields.rows = static_cast<int>(Cells().size());
    return WithSauce(std::move(bytes), fields);
  }

  bool clear_screen() const { return clear_screen_; }

 private:
  const document::Bulletin& bulletin_;
  bool clear_screen_;
  std::string_view bbs_name_;
  const os::Clock& clock_;
  bool sauce_;
  std::string ascii_;
  std::string ansi_;
  CellGrid cells_;
};

// The files `target` displays, each as its extension and its bytes.
std::vector<Named> TargetFiles(Target target, Renderings& shown, bool lower) {
  switch (target) {
    case Target::kPlain:
      return {{Extension(".ASC", lower), shown.Ascii()},
              {Extension(".ANS", lower), shown.Sauced(shown.Ansi())}};
    case Target::kSynchronet:
      return {{Extension(".ASC", lower), CtrlACodedBytes(shown.Cells(), shown.clear_screen())}};
    case Target::kMystic:
    case Target::kEnigma:
    case Target::kRenegade:
      return {{Extension(".ASC", lower), PipeCodedBytes(shown.Cells())}};
    case Target::kWwiv:
      return {{Extension(".MSG", lower), PipeCodedBytes(shown.Cells())}};
    case Target::kPcboard:
      return {{"", PcboardCodedBytes(shown.Cells(), shown.clear_screen())}};
    case Target::kUtf8:
      return {{Extension(".UTF8", lower),
               shown.Sauced(AnsiCodedBytes(shown.Cells(), Charset::kUtf8, shown.clear_screen()))}};
  }
  return {};
}

}  // namespace

std::vector<OutputBytes> BoardOutputs(const std::string& base, const document::Bulletin& bulletin,
                                      bool clear_screen, std::string_view bbs_name,
                                      const os::Clock& clock, const OutputSettings& settings,
                                      int index_number) {
  const std::string dir = DirectoryOf(base);
  const std::string name = base.substr(dir.size());
  const bool lower = settings.lower_case;
  Renderings shown(bulletin, clear_screen, bbs_name, clock, settings.sauce);
  std::vector<OutputBytes> outputs;
  for (const Target target : settings.targets) {
    const std::string folder = TargetFolder(dir, settings, target);
    const std::string where = folder.empty() ? dir : folder + "/";
    for (Named& file : TargetFiles(target, shown, lower)) {
      outputs.push_back({folder, where + name + file.name, std::move(file.bytes), target});
    }
    if (target == Target::kRenegade && index_number > 0) {
      // The names the board's bulletin menu takes them by.
      const std::string numbered = where + "BULLET" + std::to_string(index_number);
      outputs.push_back(
          {folder, numbered + Extension(".ANS", lower), shown.Sauced(shown.Ansi()), target});
      outputs.push_back(
          {folder, numbered + Extension(".ASC", lower), PipeCodedBytes(shown.Cells()), target});
    }
  }
  return outputs;
}

void WriteOutputs(const std::vector<OutputBytes>& outputs, const os::WaitObserver& while_waiting) {
  for (const OutputBytes& output : outputs) {
    if (!output.folder.empty()) os::MakeDirectory(output.folder);
    // Compared once the writer's lock is held: a second run writing the same
    // file meanwhile has then finished, and its bytes are the ones compared.
    os::OutputFile file = os::OutputFile::Create(output.path);
    if (os::FileHolds(output.path, output.bytes)) continue;  // left as it was
    if (while_waiting) file.SetWhileWaiting([&] { while_waiting(file.path()); });
    file.Write(output.bytes);
    file.Close();
  }
}

void WriteBoardFiles(const std::string& base, const document::Bulletin& bulletin, bool clear_screen,
                     std::string_view bbs_name, const os::Clock& clock,
                     const OutputSettings& settings, const os::WaitObserver& while_waiting) {
  WriteOutputs(BoardOutputs(base, bulletin, clear_screen, bbs_name, clock, settings),
               while_waiting);
}

}  // namespace generator
