#include "ui/file_chooser.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>

#include "os/directory_listing.h"
#include "os/file_io.h"
#include "ui/button.h"
#include "ui/directory_view.h"
#include "ui/file_mask.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/list_box.h"
#include "ui/text_field.h"

namespace ui {
namespace {

constexpr Rect kChooserPlace{18, 3, 63, 22};
constexpr int kInfoCol = 3;
constexpr int kInfoWidth = 40;
constexpr int kDirectoryRow = 17;
constexpr int kDetailsRow = 18;
// What the Help button hands to the chooser's loop; never returned by Run.
constexpr int kHelpResult = 5;
// What Enter on a name in the name box or on a file hands to the chooser's
// loop, which then decides as for F10 and OK; never returned by Run.
constexpr int kChooseResult = 6;
constexpr int kWheelStep = 3;

std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// Writes in interior coordinates of `window`, whatever the writing region.
void WriteInWindow(Screen& screen, const Window& window, int col, int row, std::uint8_t attr,
                   const std::string& text) {
  const RegionScope interior(screen, window.Interior());
  screen.WriteAt(col, row, attr, text);
}

// The name box: a text field whose Enter belongs to the chooser.
class NameBox : public TextField {
 public:
  explicit NameBox(std::function<void(Form&, Toolkit&)> on_enter)
      : TextField(3, 2, 30, 75), on_enter_(std::move(on_enter)) {
    SetLabel("Name:", LabelPlace::kAbove, 0x70);
  }
  bool HandleEvent(Form& form, Toolkit& toolkit, const Event& event) override {
    if (event.IsKey(key::kEnter)) {
      on_enter_(form, toolkit);
      return true;
    }
    return TextField::HandleEvent(form, toolkit, event);
  }

 private:
  std::function<void(Form&, Toolkit&)> on_enter_;
};

// A list of the chooser as a form item, with its label on the row above.
// Enter or a double click on an entry activates it; `on_pick` hears of every
// move of the highlight the operator makes, and of every click on an entry.
class ListItem : public FormItem {
 public:
  ListItem(Rect place, std::string label, std::string empty_text,
           std::function<void(Form&, Toolkit&)> on_activate, std::function<void()> on_pick = {})
      : list_(place, std::move(empty_text)),
        label_(std::move(label)),
        on_activate_(std::move(on_activate)),
        on_pick_(std::move(on_pick)) {}

  ListBox& list() { return list_; }
  const ListBox& list() const { return list_; }
  void SetLabelAttr(std::uint8_t attr) { label_attr_ = attr; }

  void Draw(Toolkit& toolkit, bool focused) override {
    toolkit.screen().WriteAt(list_.place().left, list_.place().top - 1, label_attr_, label_);
    list_.Draw(toolkit.screen(), focused, toolkit.monochrome());
  }

  bool HitTest(int col, int row) const override { return list_.Contains(col, row); }

  bool HandleEvent(Form& form, Toolkit& toolkit, const Event& event) override {
    const int before = list_.highlighted();
    const bool taken = Handle(form, toolkit, event);
    if (on_pick_ && list_.highlighted() != before) on_pick_();
    return taken;
  }

 private:
  bool Handle(Form& form, Toolkit& toolkit, const Event& event) {
    switch (event.kind) {
      case EventKind::kKey:
        if (event.key == key::kEnter) {
          on_activate_(form, toolkit);
          return true;
        }
        return list_.HandleKey(event.key);
      case EventKind::kMouseDown:
        if (list_.OnScrollBar(event.col, event.row)) {
          list_.ClickScrollBar(event.row);
        } else if (const int index = list_.EntryAt(event.col, event.row); index >= 0) {
          list_.Highlight(index);
          if (on_pick_) on_pick_();
          if (event.double_click) on_activate_(form, toolkit);
        }
        return true;
      case EventKind::kMouseDrag:
        if (const int index = list_.EntryAt(event.col, event.row); index >= 0) {
          list_.Highlight(index);
        }
        return true;
      case EventKind::kWheelUp:
        list_.Scroll(-kWheelStep);
        return true;
      case EventKind::kWheelDown:
        list_.Scroll(kWheelStep);
        return true;
      case EventKind::kMouseUp:
      case EventKind::kPaste:
        return true;
    }
    return false;
  }

  ListBox list_;
  std::string label_;
  std::uint8_t label_attr_ = 0x70;
  std::function<void(Form&, Toolkit&)> on_activate_;
  std::function<void()> on_pick_;
};

// Rows 17 and 18: the directory shown and the highlighted file's details.
class InfoLines : public FormItem {
 public:
  explicit InfoLines(std::function<void(Screen&)> draw) : draw_(std::move(draw)) {}
  bool Focusable() const override { return false; }
  void Draw(Toolkit& toolkit, bool) override { draw_(toolkit.screen()); }
  bool HandleEvent(Form&, Toolkit&, const Event&) override { return false; }

 private:
  std::function<void(Screen&)> draw_;
};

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
void ShowHelp(Toolkit& toolkit) {
  Window help(Rect{16, 6, 65, 20}, " File Load Help ", FrameStyle::kSingle, {0x1F, 0x1E});
  Screen& screen = toolkit.screen();
  help.Draw(screen);
  int row = 2;
  for (const char* line : kHelpLines) {
    WriteInWindow(screen, help, 3, row++, 0x1F, line);
  }
  const CursorShape cursor = screen.cursor_shape();
  screen.SetCursorShape(CursorShape::kHidden);
  for (;;) {
    const Event event = toolkit.WaitEvent();
    if (event.IsKey(key::kEsc) || event.IsKey(key::kEnter)) break;
  }
  screen.SetCursorShape(cursor);
  help.Remove(screen);
}

}  // namespace

struct FileChooser::Parts {
  explicit Parts(std::string start)
      : directory(std::move(start)),
        name([this](Form& f, Toolkit& t) { NameEnter(f, t); }),
        file_list(
            Rect{3, 4, 15, 15}, "Files:", "No Files",
            [](Form& f, Toolkit&) { f.End(kChooseResult); }, [this] { PickInList(); }),
        dir_list(Rect{18, 4, 32, 15}, "Directories:", "",
                 [this](Form& f, Toolkit& t) { EnterDirectory(f, t); }),
        ok(35, 2, "   ~O~K   ", kFormAccepted),
        cancel(35, 5, " ~C~ancel ", kFormCancelled),
        help(35, 8, "  ~H~elp  ", kHelpResult),
        info([this](Screen& s) { DrawInfo(s); }),
        form(Window(kChooserPlace, " Choose a file ", FrameStyle::kSingle)) {
    name.SetText(DisplayName(mask));
    ok.SetHotKey(key::AltLetter('O'));
    cancel.SetHotKey(key::AltLetter('C'));
    help.SetHotKey(key::AltLetter('H'));
    file_list.list().SetDisplay([](const std::string& n) { return DisplayName(n); });
    // A name longer than the list is cut, so that its "]" still shows.
    const auto dir_name_width = static_cast<std::size_t>(dir_list.list().place().Width() - 2);
    dir_list.list().SetDisplay([dir_name_width](const std::string& n) {
      std::string shown(1, '[');
      shown += DisplayName(n).substr(0, dir_name_width);
      shown += ']';
      return shown;
    });
    for (FormItem* item : std::initializer_list<FormItem*>{&keys, &name, &file_list, &dir_list, &ok,
                                                           &cancel, &help, &info}) {
      form.Add(*item);
    }
  }

  // Reads `dir` with `new_mask` into the lists, showing the notices on the
  // details row as it goes. On a directory that cannot be read nothing
  // changes but a beep.
  bool Fill(Toolkit& toolkit, const std::string& dir, const std::string& new_mask) {
    Screen& screen = toolkit.screen();
    const Window& window = form.window();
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
  void NameEnter(Form& f, Toolkit& toolkit) {
    if (NameTyped()) {
      f.End(kChooseResult);
      return;
    }
    const NameBoxAction action = NameBoxEnter(FileSystemName(name.text()), directory);
    if (Fill(toolkit, action.directory, action.mask)) name.SetText(DisplayName(mask));
  }

  // The operator picked a file in the list: the pick is now the choice, and
  // a name typed before gives way to the mask.
  void PickInList() {
    if (NameTyped()) name.SetText(DisplayName(mask));
  }

  // What F10, OK, and Enter on a name or on a file come to: true when the
  // chooser ends with 3. A name that is a directory (taken from the shown
  // one, as a directory in front of a mask is) is gone to instead, with
  // every file listed.
  bool Choose(Toolkit& toolkit) {
    if (NameTyped()) {
      const std::string typed = FileSystemName(name.text());
      const std::string target = ResolveDirectory(directory, TypedPath());
      if (typed.ends_with('/') || os::IsDirectory(target)) {
        if (Fill(toolkit, target, "*.*")) name.SetText(DisplayName(mask));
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
    const std::string path = ChosenName(FileSystemName(name.text()), directory, "");
    if (os::FileExists(path)) return path;
    const SplitName split = SplitAtLastSlash(path);
    const std::optional<std::string> found = os::FindNameInAnyCase(split.directory, split.file);
    return found ? split.directory + *found : path;
  }

  void EnterDirectory(Form&, Toolkit& toolkit) {
    const std::string entry = dir_list.list().HighlightedEntry();
    if (entry.empty()) return;
    const std::string left = SplitAtLastSlash(directory).file;
    if (!Fill(toolkit, ResolveDirectory(directory, entry), mask) || entry != "..") return;
    // Going up, the directory just left stays highlighted.
    const std::vector<std::string>& dirs = dir_list.list().entries();
    const auto it = std::find(dirs.begin(), dirs.end(), left);
    if (it != dirs.end()) dir_list.list().Highlight(static_cast<int>(it - dirs.begin()));
  }

  void DrawInfo(Screen& screen) {
    screen.WriteAt(kInfoCol, kDirectoryRow, text_attr,
                   Padded(ShortenFromLeft(DisplayName(directory), kInfoWidth), kInfoWidth));
    const std::string& file = file_list.list().HighlightedEntry();
    if (file.empty()) {
      screen.WriteAt(kInfoCol, kDetailsRow, text_attr, Padded("", kInfoWidth));
      return;
    }
    // Only the highlighted file is looked at, and only when it changes.
    if (details_for != file) {
      details_for = file;
      details_text = DisplayName(file);
      if (const auto facts = os::ReadFileDetails(ChosenName("", directory, file))) {
        std::tm local{};
        localtime_r(&facts->modified, &local);
        details_text = DetailsText(DisplayName(file), facts->size, local, kInfoWidth);
      }
    }
    screen.WriteAt(kInfoCol, kDetailsRow, text_attr, Padded(details_text, kInfoWidth));
  }

  // The window's ground and its text: a colour on which the name box shows
  // in the field colours of the moment and the lists (on cyan) stand out:
  // grey, or blue once the editor has made the focused field grey.
  void SetColors(const FieldColors& fields) {
    const std::uint8_t ground = DialogBackground(fields, {ListColors{}.normal});
    text_attr = static_cast<std::uint8_t>(ground << 4 | (ground == 0x01 ? 0x0F : 0x00));
    form.window().SetColors({text_attr, text_attr});
    name.SetLabel("Name:", LabelPlace::kAbove, text_attr);
    file_list.SetLabelAttr(text_attr);
    dir_list.SetLabelAttr(text_attr);
    ButtonColors button_colors;
    button_colors.shadow = static_cast<std::uint8_t>(ground << 4);
    for (Button* button : {&ok, &cancel, &help}) button->SetColors(button_colors);
  }

  std::string directory;
  std::string mask = "*.*";
  std::uint8_t text_attr = 0x70;
  bool filled = false;
  std::optional<std::string> details_for;
  std::string details_text;

  ControlKeys keys;
  NameBox name;
  ListItem file_list;
  ListItem dir_list;
  Button ok;
  Button cancel;
  Button help;
  InfoLines info;
  Form form;
};

FileChooser::FileChooser() : FileChooser(os::CurrentDirectory().value_or("/")) {}

FileChooser::FileChooser(std::string directory)
    : parts_(std::make_unique<Parts>(std::move(directory))) {}

FileChooser::~FileChooser() = default;

Window& FileChooser::window() { return parts_->form.window(); }

int FileChooser::Run(Toolkit& toolkit) {
  Parts& p = *parts_;
  // The window goes whatever way the run ends, an exception included.
  struct Remover {
    Form& form;
    Toolkit& toolkit;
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
    } else if (result == kFormAccepted || result == kChooseResult) {
      if (p.Choose(toolkit)) return kFormAccepted;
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

}  // namespace ui
