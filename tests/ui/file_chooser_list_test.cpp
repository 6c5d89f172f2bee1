// The chooser's scrolling lists: moving the highlight, scrolling, drawing.
#include <gtest/gtest.h>

#include "ui/keys.h"
#include "ui/list_box.h"

namespace ui {
namespace {

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("F" + std::to_string(i) + ".BUL");
  return names;
}

// A box of 12 rows at columns 3..15, rows 4..15, as in the chooser.
ListBox MakeList(int count) {
  ListBox list(Rect{3, 4, 15, 15}, "No Files");
  list.SetEntries(Names(count));
  return list;
}

TEST(ListBox, KeysMoveTheHighlightAndScrollTheView) {
  struct Step {
    int key;
    int highlighted;
    int top;
  };
  // 30 entries, 12 shown.
  const Step steps[] = {
      {key::kUp, 0, 0},     {key::kDown, 1, 0},   {key::kPgDn, 13, 2}, {key::kEnd, 29, 18},
      {key::kDown, 29, 18}, {key::kPgUp, 17, 17}, {key::kHome, 0, 0},  {key::kPgUp, 0, 0},
      {'f', 1, 0},          {'F', 2, 0},
  };
  ListBox list = MakeList(30);
  for (const Step& s : steps) {
    EXPECT_TRUE(list.HandleKey(s.key)) << s.key;
    EXPECT_EQ(list.highlighted(), s.highlighted) << "after key " << s.key;
    EXPECT_EQ(list.top(), s.top) << "after key " << s.key;
  }
  EXPECT_FALSE(list.HandleKey(key::kTab));
}

TEST(ListBox, WheelScrollsAndKeepsTheHighlightInView) {
  ListBox list = MakeList(30);
  list.Scroll(3);
  EXPECT_EQ(list.top(), 3);
  EXPECT_EQ(list.highlighted(), 3);
  list.Scroll(100);
  EXPECT_EQ(list.top(), 18);  // the last entry on the bottom row, never past it
  EXPECT_EQ(list.highlighted(), 18);
  list.Scroll(-100);
  EXPECT_EQ(list.top(), 0);
  EXPECT_EQ(list.highlighted(), 11);

  ListBox short_list = MakeList(5);
  short_list.Scroll(3);
  EXPECT_EQ(short_list.top(), 0);
}

TEST(ListBox, MouseFindsTheEntryUnderTheCell) {
  ListBox list = MakeList(30);
  list.Highlight(20);
  EXPECT_EQ(list.top(), 9);
  EXPECT_EQ(list.EntryAt(3, 4), 9);
  EXPECT_EQ(list.EntryAt(15, 15), 20);
  EXPECT_EQ(list.EntryAt(16, 15), -1);  // the scroll bar
  EXPECT_EQ(list.EntryAt(3, 16), -1);

  ListBox few = MakeList(2);
  EXPECT_EQ(few.EntryAt(3, 5), 1);
  EXPECT_EQ(few.EntryAt(3, 6), -1);  // below the last entry

  list.ClickScrollBar(15);  // the down arrow
  EXPECT_EQ(list.highlighted(), 21);
  list.ClickScrollBar(5);  // the track above the thumb: a page up
  EXPECT_EQ(list.highlighted(), 9);
}

TEST(ListBox, DrawsEntriesCutToTheBoxAndNoFilesWhenEmpty) {
  Screen screen;
  screen.FillScreen(0x07, '#');
  ListBox list(Rect{3, 4, 15, 15}, "No Files");
  list.SetEntries({"A-NAME-LONGER-THAN-THE-BOX.BUL", "B.BUL"});
  list.SetDisplay([](const std::string& s) { return "[" + s + "]"; });
  list.Draw(screen, true);
  EXPECT_EQ(screen.Text(3, 4, 14), "[A-NAME-LONGE\x18");
  EXPECT_EQ(screen.At(3, 4).attr, 0x1F);  // highlighted, with the focus
  EXPECT_EQ(screen.Text(3, 5, 13), "[B.BUL]      ");
  EXPECT_EQ(screen.At(3, 5).attr, 0x30);
  EXPECT_EQ(screen.Text(3, 15, 13), std::string(13, ' '));
  EXPECT_EQ(screen.Text(2, 4, 1), "#");  // nothing outside the box and its bar
  EXPECT_EQ(screen.Text(17, 4, 1), "#");
  list.Draw(screen, false);
  EXPECT_EQ(screen.At(3, 4).attr, 0x3F);

  list.SetEntries({});
  list.Draw(screen, false);
  EXPECT_EQ(screen.Text(3, 4, 13), "No Files     ");
  EXPECT_EQ(screen.Text(3, 5, 13), std::string(13, ' '));
  EXPECT_EQ(list.highlighted(), -1);
  EXPECT_EQ(list.HighlightedEntry(), "");
  EXPECT_TRUE(list.HandleKey(key::kDown));  // harmless on an empty list
}

// On a monochrome display the highlight is reverse video while the list has
// the focus and bright while it has not; the other entries and the bar are
// normal video.
TEST(ListBox, MonochromeHighlightIsReverseVideo) {
  Screen screen;
  ListBox list = MakeList(3);
  list.Draw(screen, true, /*monochrome=*/true);
  EXPECT_EQ(screen.At(3, 4).attr, 0x70);
  EXPECT_EQ(screen.At(3, 5).attr, 0x07);
  EXPECT_EQ(screen.At(16, 4).attr, 0x07);
  list.Draw(screen, false, /*monochrome=*/true);
  EXPECT_EQ(screen.At(3, 4).attr, 0x0F);
}

}  // namespace
}  // namespace ui
