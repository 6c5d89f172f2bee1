#include "chooser/file_chooser.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>

#include "chooser/chooser_items.h"
#include "chooser/directory_view.h"
#include "chooser/file_mask.h"
#include "os/directory_listing.h"
#include "os/file_status.h"
#include "ui/button.h"
#include "ui/display_name.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/list_box.h"
#include "ui/text_field.h"

namespace chooser {
namespace {

// The window stands over screen columns 18 to 63 and rows 3 to 22, framed
// with a single line and titled " Choose a file ". Inside it (interior
// column, row):
//   1,3..: "Name:" on row 1, the name box on row 2 from column 3, 30 cells
//          shown, up to 75 characters, "*.*" at first;
//   3,3:   "Files:", the file list below it at columns 3-15, rows 4-15;
//   18,3:  "Directories:", the directory list at columns 18-32, rows 4-15;
//          each list has its scroll bar in the column right of it;
//   35,2 / 35,5 / 35,8: the OK, Cancel and Help buttons (Alt+O, Alt+C, Alt+H);
//   3,17:  the directory shown, cut from the left when too long;
//   3,18:  the highlighted file's size and time, or "Reading files..." and
//          "Sorting files..." while the lists are filled.
// Tab and Shift+Tab move the focus through the name box, the file list, the
// directory list, OK, Cancel and Help, wrapping at either end. The window
// stands on grey, or on blue when the field colours of the moment would hide
// the name box on grey (as the editor's do).

constexpr ui::Rect kChooserPlace{18, 3, 63, 22};
constexpr int kInfoCol = 3;
constexpr int kInfoWidth = 40;
constexpr int kDirectoryRow = 17;
constexpr int kDetailsRow = 18;
// What the Help button hands to the chooser's loop; never returned by Run.
constexpr int kHelpResult = 5;
// What Enter on a name in the name box or on a file hands to the chooser's
// loop, which then decides as for F10 and OK; never returned by Run.
constexpr int kChooseResult = 6;

std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// Writes in interior coordinates of `window`, whatever the writing region.
void WriteInWindow(ui::Screen& screen, const ui::Window& window, int col, int row,
                   std::uint8_t attr, const std::string& text) {
  const ui::RegionScope interior(screen, window.Interior());
  screen.WriteAt(col, row, attr, text);
}

const char* const kHelpLines[] = {
    "Type a file name or a file mask, such as",
    "*.BUL, in the Name box and press Enter.",
    "",
    "Or press Tab to move to the file list and",
    "pick a file with Enter or a double click.",
    "",
    "Press Tab to reach the Directories list to",
    "change directories: Enter or a double click",
    "on a [name] opens it, [..] goes one up.",
    "",
    "Press Esc or Enter to close this help.",
};

// The help window over the chooser, until Esc or Enter.
void ShowHelp(ui::Toolkit& toolkit) {
  ui::Window help(ui::Rect{16, 6, 65, 20}, " File Load Help ", ui::FrameStyle::kSingle,
                  {0x1F, 0x1E});
  ui::Screen& screen = toolkit.screen();
  help.Draw(screen);
  int row = 2;
  for (const char* line : kHelpLines) {
    WriteInWindow(screen, help, 3, row++, 0x1F, line);
  }
  const ui::CursorShape cursor = screen.cursor_shape();
  screen.SetCursorShape(ui::CursorShape::kHidden);
  for (;;) {
    const ui::Event event = toolkit.WaitEvent();
    if (event.IsKey(ui::key::kEsc) || event.IsKey(ui::key::kEnter)) break;
  }
  screen.SetCursorShape(cursor);
  help.Remove(screen);
}

}  // namespace

struct FileChooser::Parts {
  explicit Parts(std::string start)
      : directory(std::move(start)),
        name([this](ui::Form& f, ui::Toolkit& t) { NameEnter(f, t); }),
        file_list(
            ui::Rect{3, 4, 15, 15}, "Files:", "No Files",
            [](ui::Form& f, ui::Toolkit&) { f.End(kChooseResult); }, [this] { PickInList(); }),
        dir_list(ui::Rect{18, 4, 32, 15}, "Directories:", "",
                 [this](ui::Form& f, ui::Toolkit& t) { EnterDirectory(f, t); }),
        ok(35, 2, "   ~O~K   ", ui::kFormAccepted),
        cancel(35, 5, " ~C~ancel ", ui::kFormCancelled),
        help(35, 8, "  ~H~elp  ", kHelpResult),
        info([this](ui::Screen& s) { DrawInfo(s); }),
        form(ui::Window(kChooserPlace, " Choose a file ", ui::FrameStyle::kSingle)) {
    name.SetText(ui::DisplayName(mask));
    ok.SetHotKey(ui::key::AltLetter('O'));
    cancel.SetHotKey(ui::key::AltLetter('C'));
    help.SetHotKey(ui::key::AltLetter('H'));
    file_list.list().SetDisplay([](const std::string& n) { return ui::DisplayName(n); });
    // A name longer than the list is cut, so that its "]" still shows.
    const auto dir_name_width = static_cast<std::size_t>(dir_list.list().place().Width() - 2);
    dir_list.list().SetDisplay([dir_name_width](const std::string& n) {
      std::string shown(1, '[');
      shown += ui::DisplayName(n).substr(0, dir_name_width);
      shown += ']';
      return shown;
    });
    for (ui::FormItem* item : std::initializer_list<ui::FormItem*>{
             &keys, &name, &file_list, &dir_list, &ok, &cancel, &help, &info}) {
      form.Add(*item);
    }
  }

  // Reads `dir` with `new_mask` into the lists, showing the notices on the
  // details row as it goes. On a directory that cannot be read nothing
  // changes but a beep.
  bool Fill(ui::Toolkit& toolkit, const std::string& dir, const std::string& new_mask) {
    ui::Screen& screen = toolkit.screen();
    const ui::Window& window = form.window();
    WriteInWindow(screen, window, kInfoCol, kDetailsRow, text_attr,
                  Padded("Reading files...", kInfoWidth));
    toolkit.Present();
    std::optional<os::DirectoryEntries> entries = ReadDirectory(dir, new_mask);
    if (!entries) {
      toolkit.Beep();
      return false;
    }
    WriteInWindow(screen, window, kInfoCol, kDetailsRow, text_attr,
                  Padded("Sorting files...", kInfoWidth));
    toolkit.Present();
    SortEntries(*entries);
    file_list.list().SetEntries(std::move(entries->files));
    dir_list.list().SetEntries(std::move(entries->directories));
    directory = dir;
    mask = new_mask;
    details_for.reset();
    return true;
  }

  // The name box holds a name: not empty, without "*" or "?". Every
  // confirming key then chooses it (or goes to it, when it is a directory).
  bool NameTyped() const { return !name.text().empty() && !HasWildcard(name.text()); }

  // Enter in the name box: a name is chosen as by F10; a mask, or a
  // directory followed by one, is applied.
  void NameEnter(ui::Form& f, ui::Toolkit& toolkit) {
    if (NameTyped()) {
      f.End(kChooseResult);
      return;
    }
    const NameBoxAction action = NameBoxEnter(ui::FileSystemName(name.text()), directory);
    if (Fill(toolkit, action.directory, action.mask)) name.SetText(ui::DisplayName(mask));
  }

  // The operator picked a file in the list: the pick is now the choice, and
  // a name typed before gives way to the mask.
  void PickInList() {
    if (NameTyped()) name.SetText(ui::DisplayName(mask));
  }

  // What F10, OK, and Enter on a name or on a file come to: true when the
  // chooser ends with 3. A name that is a directory (taken from the shown
  // one, as a directory in front of a mask is) is gone to instead, with
  // every file listed.
  bool Choose(ui::Toolkit& toolkit) {
    if (NameTyped()) {
      const std::string typed = ui::FileSystemName(name.text());
      const std::string target = ResolveDirectory(directory, TypedPath());
      if (typed.ends_with('/') || os::IsDirectory(target)) {
        if (Fill(toolkit, target, "*.*")) name.SetText(ui::DisplayName(mask));
        return false;
      }
    }
    if (file_list.list().empty()) {
      toolkit.Beep();  // nothing to pick
      return false;
    }
    return true;
  }

  // The typed name in the shown directory; when nothing has that name but
  // exactly one entry has it in another case, that entry.
  std::string TypedPath() const {
    const std::string path = ChosenName(ui::FileSystemName(name.text()), directory, "");
    if (os::FileExists(path)) return path;
    const SplitName split = SplitAtLastSlash(path);
    const std::optional<std::string> found = os::FindNameInAnyCase(split.directory, split.file);
    return found ? split.directory + *found : path;
  }

  void EnterDirectory(ui::Form&, ui::Toolkit& toolkit) {
    const std::string entry = dir_list.list().HighlightedEntry();
    if (entry.empty()) return;
    const std::string left = SplitAtLastSlash(directory).file;
    if (!Fill(toolkit, ResolveDirectory(directory, entry), mask) || entry != "..") return;
    // Going up, the directory just left stays highlighted.
    const std::vector<std::string>& dirs = dir_list.list().entries();
    const auto it = std::find(dirs.begin(), dirs.end(), left);
    if (it != dirs.end()) dir_list.list().Highlight(static_cast<int>(it - dirs.begin()));
  }

  void DrawInfo(ui::Screen& screen) {
    screen.WriteAt(kInfoCol, kDirectoryRow, text_attr,
                   Padded(ui::ShortenFromLeft(ui::DisplayName(directory), kInfoWidth), kInfoWidth));
    const std::string& file = file_list.list().HighlightedEntry();
    if (file.empty()) {
      screen.WriteAt(kInfoCol, kDetailsRow, text_attr, Padded("", kInfoWidth));
      return;
    }
    // Only the highlighted file is looked at, and only when it changes.
    if (details_for != file) {
      details_for = file;
      details_text = ui::DisplayName(file);
      if (const auto facts = os::ReadFileDetails(ChosenName("", directory, file))) {
        std::tm local{};
        localtime_r(&facts->modified, &local);
        details_text = DetailsText(ui::DisplayName(file), facts->size, local, kInfoWidth);
      }
    }
    screen.WriteAt(kInfoCol, kDetailsRow, text_attr, Padded(details_text, kInfoWidth));
  }

  // The window's ground and its text: a colour on which the name box shows
  // in the field colours of the moment and the lists (on cyan) stand out:
  // grey, or blue once the editor has made the focused field grey.
  void SetColors(const ui::FieldColors& fields) {
    const std::uint8_t ground = ui::DialogBackground(fields, {ui::ListColors{}.normal});
    text_attr = static_cast<std::uint8_t>(ground << 4 | (ground == 0x01 ? 0x0F : 0x00));
    form.window().SetColors({text_attr, text_attr});
    name.SetLabel("Name:", ui::LabelPlace::kAbove, text_attr);
    file_list.SetLabelAttr(text_attr);
    dir_list.SetLabelAttr(text_attr);
    ui::ButtonColors button_colors;
    button_colors.shadow = static_cast<std::uint8_t>(ground << 4);
    for (ui::Button* button : {&ok, &cancel, &help}) button->SetColors(button_colors);
  }

  std::string directory;
  std::string mask = "*.*";
  std::uint8_t text_attr = 0x70;
  bool filled = false;
  std::optional<std::string> details_for;
  std::string details_text;

  ui::ControlKeys keys;
  NameBox name;
  ListItem file_list;
  ListItem dir_list;
  ui::Button ok;
  ui::Button cancel;
  ui::Button help;
  InfoLines info;
  ui::Form form;
};

FileChooser::FileChooser() : FileChooser(os::CurrentDirectory().value_or("/")) {}

FileChooser::FileChooser(std::string directory)
    : parts_(std::make_unique<Parts>(std::move(directory))) {}

FileChooser::~FileChooser() = default;

ui::Window& FileChooser::window() { return parts_->form.window(); }

int FileChooser::Run(ui::Toolkit& toolkit) {
  Parts& p = *parts_;
  // The window goes whatever way the run ends, an exception included.
  struct Remover {
    ui::Form& form;
    ui::Toolkit& toolkit;
    ~Remover() { form.Remove(toolkit); }
  } remover{p.form, toolkit};
  p.SetColors(toolkit.field_colors);
  // The items first show once the lists are read, so that "No Files" never
  // flashes up over a directory that has files.
  p.form.window().Draw(toolkit.screen());
  if (!p.filled) {
    p.filled = true;
    p.Fill(toolkit, p.directory, p.mask);
  }
  for (;;) {
    const int result = p.form.Run(toolkit);
    if (result == kHelpResult) {
      ShowHelp(toolkit);
      // Back to where the help says to type, its cursor showing.
      p.form.Focus(p.name);
    } else if (result == ui::kFormAccepted || result == kChooseResult) {
      if (p.Choose(toolkit)) return ui::kFormAccepted;
    } else {
      return result;
    }
  }
}

std::string FileChooser::FileName() const {
  const Parts& p = *parts_;
  if (p.NameTyped()) return p.TypedPath();
  return ChosenName("", p.directory, p.file_list.list().HighlightedEntry());
}

const std::string& FileChooser::directory() const { return parts_->directory; }
const std::string& FileChooser::mask() const { return parts_->mask; }
const std::string& FileChooser::name_text() const { return parts_->name.text(); }
const std::vector<std::string>& FileChooser::files() const {
  return parts_->file_list.list().entries();
}
const std::vector<std::string>& FileChooser::directories() const {
  return parts_->dir_list.list().entries();
}

}  // namespace chooser
