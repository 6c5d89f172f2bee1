// The renderer's bytes played on libvterm, a terminal emulator of its own
// that keeps left and right margins: for random successions of frames, every
// frame must show each cell and the cursor as the screen has them.
#include <gtest/gtest.h>

#include <string>

#include "random_frames.h"
#include "terminal/render/terminal_renderer.h"
#include "terminal/vterm_terminal.h"

namespace terminal {
namespace {

using test_support::Described;
using test_support::Frames;
using test_support::ShownFromModel;
using test_support::VtermTerminal;

struct VtermCase {
  const char* name;
  TerminalCaps caps;
  bool narrows;  // the renderer is to narrow scrolls to the field's columns
};

TerminalCaps WithMargins(TerminalCaps caps) {
  caps.lr_margins = true;
  return caps;
}

const VtermCase kCases[] = {
    {"xterm-256color with left and right margins",
     WithMargins(Described(16, true, true, true, true, true, true, true, true)), true},
    // The margins scrolled by IND and RI, the rows brought in painted in
    // full. (libvterm scrolls them wherever the cursor stands; that the
    // cursor goes between the margins first, as xterm needs, is for the
    // small emulator of terminal_renderer_emulation_test.cpp to check.)
    {"left and right margins, IND and RI only, no bce",
     WithMargins(Described(16, false, false, false, false, true, true, false, false)), true},
    {"xterm-256color without margins",
     Described(16, true, true, true, true, true, true, true, true), false},
};

TEST(TerminalRendererVtermTest, LibvtermShowsEveryFrameAsTheScreenHasIt) {
  for (const VtermCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::size_t narrowed = 0;
    bool same = true;  // only the first wrong frame is reported
    for (unsigned seed = 1; seed <= 60 && same; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      Frames frames(seed);
      VtermTerminal terminal;
      TerminalState state;
      terminal.Feed(RenderFrame(frames.screen(), c.caps, state, frames.TakeChanged()));
      std::string differences = Differences(terminal.Read(), ShownFromModel(frames.screen()));
      EXPECT_EQ(differences, "") << "first frame";
      same = differences.empty();
      for (int step = 1; step <= 8 && same; ++step) {
        frames.Next();
        const std::string bytes = RenderFrame(frames.screen(), c.caps, state, frames.TakeChanged());
        if (bytes.find("\033[?69h") != std::string::npos) ++narrowed;
        terminal.Feed(bytes);
        differences = Differences(terminal.Read(), ShownFromModel(frames.screen()));
        EXPECT_EQ(differences, "") << "frame " << step;
        same = differences.empty();
      }
      EXPECT_EQ(terminal.unknown(), std::vector<std::string>{});
      EXPECT_EQ(terminal.TakeReplies(), "");
    }
    if (c.narrows) {
      EXPECT_GT(narrowed, 10u);
    } else {
      EXPECT_EQ(narrowed, 0u);
    }
  }
}

}  // namespace
}  // namespace terminal
