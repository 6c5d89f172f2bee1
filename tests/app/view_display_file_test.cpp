#include "app/view_display_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/frame.h"
#include "support/scripted_backend.h"

namespace {

namespace key = ui::key;

// A display file of 100 numbered rows, paged with Space to its end, on a
// display that shows the screen from `first_row` on: every row of the file
// is shown on a row of the screen that the display shows, in order, and the
// prompt stands on row 25.
TEST(ViewDisplayFileTest, EveryRowOfTheFileIsShownAt25And24Rows) {
  std::string file;
  for (int n = 1; n <= 100; ++n) file += "Row " + std::to_string(n) + "\r\n";
  for (const int first_row : {1, 2}) {
    SCOPED_TRACE(first_row);
    test_support::ScriptedBackend backend;
    backend.SetFirstRowShown(first_row);
    backend.RecordFrames(true);
    ui::Toolkit toolkit(backend);
    const int per_screen = 25 - first_row;
    const int screens = (100 + 1 + per_screen - 1) / per_screen;  // the cursor's row after the last
    for (int i = 0; i < screens; ++i) backend.PushKey(' ');
    app::ViewDisplayFile(toolkit, "NEWS.ANS", file);
    EXPECT_EQ(backend.pending(), 0u);
    int next = 1;
    for (const ui::ScreenImage& frame : backend.frames()) {
      for (int row = first_row; row <= 24; ++row) {
        const std::string expected = "Row " + std::to_string(next);
        if (test_support::TextAt(frame, 1, row, static_cast<int>(expected.size()) + 1) ==
            expected + " ") {
          ++next;
        }
      }
      EXPECT_EQ(test_support::TextAt(frame, 1, 25, 10), " NEWS.ANS:");
    }
    EXPECT_EQ(next, 101) << "the first row never shown";
  }
}

// A display that loses its row 1 (resized from 25 rows to 24) once it has
// shown the first screen.
struct ResizedAfterOneKey : test_support::ScriptedBackend {
  ui::Event NextEvent() override {
    const ui::Event event = ScriptedBackend::NextEvent();
    SetFirstRowShown(2);
    return event;
  }
};

// Resized between two screens: the next ones are of 23 rows, from about
// where the view was, none of them on the row no longer shown.
TEST(ViewDisplayFileTest, AResizeSplitsTheFileAnew) {
  std::string file;
  for (int n = 1; n <= 60; ++n) file += "Row " + std::to_string(n) + "\r\n";
  ResizedAfterOneKey backend;
  backend.RecordFrames(true);
  ui::Toolkit toolkit(backend);
  backend.PushKey(' ');
  backend.PushKey(key::kEsc);
  app::ViewDisplayFile(toolkit, "NEWS.ANS", file);
  const auto& frames = backend.frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(test_support::TextAt(frames[0], 1, 1, 6), "Row 1 ");
  EXPECT_EQ(test_support::TextAt(frames[0], 1, 24, 7), "Row 24 ");
  EXPECT_EQ(test_support::TextAt(frames[1], 1, 2, 7), "Row 24 ");
  EXPECT_EQ(test_support::TextAt(frames[1], 1, 24, 7), "Row 46 ");
}

}  // namespace
