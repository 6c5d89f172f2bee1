// Inputs far beyond what a bulletin holds, through the whole shell: a file
// of a gibibyte without a line end is loaded in constant memory and only the
// 100 lines of its start that fit land.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "app/shell.h"
#include "support/scratch_dir.h"
#include "terminal/scripted_backend.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;

long PeakRssKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(LargeInputTest, AGibibyteWithoutALineEndLoadsInConstantMemory) {
  test_support::TempDirCwd dir;
  test_support::WriteBytes("Wrenslt.CFG", "Big File Board\r\n");
  // 100 bytes of text, then zeros (a hole in the file) to 1 GiB: no CR, no
  // 0x1A, so the whole of it is one line.
  std::string head;
  for (int i = 0; i < 10; ++i) head += "0123456789";
  test_support::WriteBytes("BIG.TXT", head);
  ASSERT_EQ(::truncate("BIG.TXT", 1L << 30), 0);

  terminal::ScriptedBackend backend;
  ui::Toolkit toolkit(backend);
  app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
  backend.PushKey('1');
  backend.PushText("one");
  backend.PushKey(key::kEnter);
  backend.PushKey(key::kEnter);
  backend.PushText("three");
  backend.PushKey(key::kF10);
  backend.PushKey('2');
  for (int i = 0; i < 3; ++i) backend.PushKey(key::kBackspace);  // the "*.*"
  backend.PushText("BIG.TXT");
  backend.PushKey(key::kEnter);
  backend.PushKey(key::kF10);  // leaves the editor opened on it
  backend.PushKey('q');

  const long before = PeakRssKiB();
  const app::ShellOutcome outcome = app::RunShell(state);
  const long grown = PeakRssKiB() - before;

  EXPECT_TRUE(outcome.farewell);
  EXPECT_EQ(state.bulletin.Line(1), head.substr(0, 61));
  EXPECT_EQ(state.bulletin.Line(2), head.substr(61) + std::string(22, '\0'));
  for (int number = 3; number <= 100; ++number) {
    EXPECT_EQ(state.bulletin.Line(number), std::string(61, '\0')) << number;
  }
  // What was typed before went to a rescue file first.
  EXPECT_EQ(test_support::ReadBytes("RESCUE.BUL"), "one\r\n\r\nthree\r\n");
  EXPECT_LT(grown, 16 * 1024) << "peak memory grew by " << grown << " KiB";
}

}  // namespace
