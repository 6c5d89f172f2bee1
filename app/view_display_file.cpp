#include "app/view_display_file.h"

#include <algorithm>
#include <vector>

#include "generator/board_file_view.h"
#include "generator/display_file.h"
#include "os/input_file.h"
#include "ui/display_name.h"
#include "ui/event.h"
#include "ui/keys.h"

namespace app {
namespace {

// The prompt's colours: black on light grey, the monochrome display's
// reverse video too.
constexpr std::uint8_t kPromptAttr = 0x70;

bool IsBack(const ui::Event& event) {
  return event.IsKey(ui::key::kPgUp) || event.IsKey(ui::key::kUp) || event.IsKey('b') ||
         event.IsKey('B') || event.IsKey(ui::key::kBackspace);
}

bool IsQuit(const ui::Event& event) {
  return event.IsKey(ui::key::kEsc) || event.IsKey('q') || event.IsKey('Q');
}

}  // namespace

std::string ReadDisplayFile(const std::string& path) {
  os::InputFile file = os::InputFile::Open(path);
  std::string bytes;
  for (int b = file.Get(); b >= 0 && bytes.size() < kViewMaxBytes; b = file.Get()) {
    bytes += static_cast<char>(b);
  }
  file.Close();
  return bytes;
}

std::string ViewPrompt(std::string_view name, std::size_t index, std::size_t count) {
  std::string text(1, ' ');
  text.append(ui::DisplayName(name));
  text.append(": screen ");
  text.append(std::to_string(index + 1));
  text.append(" of ");
  text.append(std::to_string(count));
  text.append(index + 1 < count ? " -- a key for the next, PgUp the one before, Q to quit "
                                : " -- the end: a key to quit, PgUp the one before ");
  return text;
}

int ViewRows(int first_row_shown) { return ui::kScreenRows - first_row_shown; }

void ViewDisplayFile(ui::Toolkit& toolkit, std::string_view name, std::string_view bytes) {
  // A board's codes are shown as the ANSI that board sends.
  const std::string ansi = generator::AnsiOfBoardFile(name, bytes);
  int first_row = toolkit.first_row_shown();
  std::vector<generator::DisplayScreen> screens =
      generator::DisplayFileScreens(ansi, ViewRows(first_row));
  ui::Screen& screen = toolkit.screen();
  screen.ResetRegion();
  screen.SetCursorShape(ui::CursorShape::kHidden);
  std::size_t index = 0;
  for (;;) {
    if (toolkit.first_row_shown() != first_row) {
      // Resized between 24 and 25 rows: the file is split anew for the rows
      // shown, on about the same place in it.
      const std::size_t top = index * static_cast<std::size_t>(ViewRows(first_row));
      first_row = toolkit.first_row_shown();
      screens = generator::DisplayFileScreens(ansi, ViewRows(first_row));
      index = std::min(top / static_cast<std::size_t>(ViewRows(first_row)), screens.size() - 1);
    }
    const generator::DisplayScreen& shown = screens[index];
    const int rows = ViewRows(first_row);
    screen.FillRect(1, 1, ui::kScreenCols, ui::kScreenRows - 1, 0x07, ' ');
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= ui::kScreenCols; ++col) {
        screen.At(col, first_row - 1 + row) = shown.At(col, row);
      }
    }
    screen.FillRect(1, ui::kScreenRows, ui::kScreenCols, ui::kScreenRows, kPromptAttr, ' ');
    screen.WriteAt(1, ui::kScreenRows, kPromptAttr,
                   ViewPrompt(name, index, screens.size()).substr(0, ui::kScreenCols));
    const ui::Event event = toolkit.WaitEvent();
    if (event.IsMouse() && event.kind != ui::EventKind::kMouseDown) continue;
    if (IsQuit(event)) return;
    if (IsBack(event)) {
      if (index > 0) --index;
      continue;
    }
    if (index + 1 == screens.size()) return;
    ++index;
  }
}

}  // namespace app
