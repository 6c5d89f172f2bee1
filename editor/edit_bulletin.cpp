#include "editor/edit_bulletin.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "document/labels.h"
#include "editor/wrap_field.h"

namespace editor {
namespace {

constexpr std::uint8_t kHeaderAttr = 0x1E;  // yellow on blue
// The columns of row 4 that the header labels share.
constexpr int kHeaderLeft = 9;
constexpr int kHeaderRight = 71;
constexpr std::uint8_t kPageAttr = 0x04;  // the solid red page: 0xDB, red on black
constexpr std::uint8_t kPageChar = 0xDB;
constexpr std::uint8_t kNoticeAttr = 0x4F;  // white on red
// The rows outside the frame that hold notices: the bottom one first.
constexpr int kNoticeRows[] = {ui::kScreenRows, 1};
constexpr ui::FieldColors kEditorFieldColors{0x03, 0x70, 0x05, 0x05};

// Text colour "b": black on background b.
void Colour(ui::Screen& screen, int background) { screen.SetTextColor(0, background); }

std::string Edge(char left, char tee, char right) {
  std::string edge;
  edge += left;
  edge += '\xC4';
  edge += tee;
  edge += std::string(68, '\xC4');
  edge += tee;
  edge += '\xC4';
  edge += right;
  return edge;
}

// The red page with its framed, striped writing area and the shadow.
void PaintPage(ui::Screen& screen) {
  const std::string side = "\xB3o\xB3";
  const std::string shadow = "\xB1\xB1";
  screen.SetCursorShape(ui::CursorShape::kUnderline);
  screen.FillScreen(kPageAttr, kPageChar);
  Colour(screen, 3);
  screen.GotoXY(3, 2);
  screen.Write(Edge('\xDA', '\xC2', '\xBF'));
  for (int i = 1; i <= 20; ++i) {
    screen.GotoXY(3, i + 2);
    Colour(screen, 3);
    screen.Write(side);
    Colour(screen, i % 2 == 1 ? 1 : 3);
    screen.Write(std::string(68, ' '));
    Colour(screen, 3);
    screen.Write(side);
    Colour(screen, 4);
    screen.Write(shadow);
  }
  Colour(screen, 3);
  screen.GotoXY(3, 23);
  screen.Write(Edge('\xC0', '\xC1', '\xD9'));
  Colour(screen, 4);
  screen.Write(shadow);
  screen.GotoXY(5, 24);
  Colour(screen, 4);
  screen.Write(std::string(74, '\xB1'));
}

// Each notice centred on its row of the page, a space on either side.
void ShowNotices(ui::Screen& screen, const std::vector<std::string>& notices) {
  for (std::size_t i = 0; i < notices.size() && i < std::size(kNoticeRows); ++i) {
    std::string text = " " + notices[i];
    text.resize(std::min<std::size_t>(text.size(), ui::kScreenCols - 1));
    screen.WriteCentered(kNoticeRows[i], kNoticeAttr, text + " ");
  }
}

void HideNotices(ui::Screen& screen, const std::vector<std::string>& notices) {
  for (std::size_t i = 0; i < notices.size() && i < std::size(kNoticeRows); ++i) {
    screen.FillRect(1, kNoticeRows[i], ui::kScreenCols, kNoticeRows[i], kPageAttr, kPageChar);
  }
}

}  // namespace

void EditBulletin(ui::Toolkit& toolkit, document::Bulletin& bulletin, std::string_view bbs_name,
                  const os::Clock& clock, const std::vector<std::string>& notices,
                  UndoHistory* history) {
  ui::Screen& screen = toolkit.screen();
  PaintPage(screen);
  // The labels share columns 9 to 71 of row 4, inside the frame, as the
  // display files' header row: a long title is cut before the date.
  const std::string date = document::DateLabel(document::LabelStyle::kScreen, clock);
  screen.WriteAt(kHeaderLeft, 4, kHeaderAttr,
                 document::HeaderTitleLabel(document::LabelStyle::kScreen, bbs_name, date,
                                            kHeaderRight + 1 - kHeaderLeft));
  screen.WriteAt(kHeaderRight + 1 - static_cast<int>(date.size()), 4, kHeaderAttr, date);
  ShowNotices(screen, notices);
  toolkit.ShowMouse();

  WrapField field(toolkit, 9, 6, 62, 16);
  toolkit.field_colors = kEditorFieldColors;
  field.Bind(bulletin.lines);
  if (history != nullptr && history->size() > 0) {
    // The steps fit the text as the editor left it, which the re-wrap on
    // entry leaves as it is; text that came otherwise begins a new history.
    const Lines before = bulletin.lines;
    field.RewrapAll();
    if (bulletin.lines != before) history->Clear();
  } else {
    field.RewrapAll();
  }
  field.SetHistory(history);
  field.SetNotice([&screen](const std::string& message) {
    if (message.empty()) {
      HideNotices(screen, {message});
    } else {
      ShowNotices(screen, {message});
    }
  });
  field.Run([&] { HideNotices(screen, notices); });
}

}  // namespace editor
