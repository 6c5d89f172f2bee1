#include "app/rescue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/shell.h"
#include "document/bulletin_file.h"
#include "os/file_io.h"
#include "support/scratch_dir.h"
#include "terminal/scripted_backend.h"
#include "ui/keys.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDirCwd;
using test_support::WriteBytes;

document::Bulletin TwoLines() {
  document::Bulletin bulletin;
  bulletin.Line(1) = "Welcome, callers!";
  bulletin.Line(2) = "New files are online.";
  return bulletin;
}

struct RescueFixture : ::testing::Test {
  RescueFixture() : toolkit(backend), state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; }) {}
  TempDirCwd dir;
  terminal::ScriptedBackend backend;
  ui::Toolkit toolkit;
  app::AppState state;
};

TEST(RescueFileNameTest, CountsFromTheBareName) {
  EXPECT_EQ(app::RescueFileName(0), "RESCUE.BUL");
  EXPECT_EQ(app::RescueFileName(1), "RESCUE1.BUL");
  EXPECT_EQ(app::RescueFileName(12), "RESCUE12.BUL");
}

TEST(RescueBytesTest, BulletinBytesAndTextBelowALongGapToo) {
  document::Bulletin bulletin = TwoLines();
  EXPECT_EQ(app::RescueBytes(bulletin), document::BulletinFileBytes(bulletin));
  bulletin.Line(40) = "after 37 empty lines";
  std::string expected = "Welcome, callers!\r\nNew files are online.\r\n";
  for (int i = 0; i < 37; ++i) expected += "\r\n";
  EXPECT_EQ(app::RescueBytes(bulletin), expected + "after 37 empty lines\r\n");
  EXPECT_EQ(app::RescueBytes(document::Bulletin{}), "");
}

TEST_F(RescueFixture, NeverOverwritesAnExistingEntry) {
  WriteBytes("RESCUE.BUL", "an earlier rescue");
  ASSERT_EQ(::mkdir("RESCUE1.BUL", 0755), 0);
  const std::string path = app::WriteRescueFile(".", TwoLines());
  EXPECT_EQ(path, "RESCUE2.BUL");
  EXPECT_EQ(ReadBytes("RESCUE.BUL"), "an earlier rescue");
  EXPECT_EQ(ReadBytes("RESCUE2.BUL"), "Welcome, callers!\r\nNew files are online.\r\n");
  EXPECT_EQ(app::WriteRescueFile(dir.path().string(), TwoLines()),
            (dir.path() / "RESCUE3.BUL").string());
}

TEST_F(RescueFixture, AMissingDirectoryFailsWithError3) {
  try {
    app::WriteRescueFile("gone", TwoLines());
    FAIL() << "no error";
  } catch (const os::FileError& error) {
    EXPECT_EQ(error.code(), 3);
    EXPECT_EQ(error.path(), "gone/RESCUE.BUL");
  }
}

TEST_F(RescueFixture, ARescueFileLoadsBackAsTheBulletin) {
  state.bulletin = TwoLines();
  state.bulletin.Line(2) += std::string(40, 'x');  // 61 characters
  state.bulletin.Line(5) = "   blanks kept   ";
  const std::optional<std::string> message = app::RescueUnsavedBulletin(state);
  ASSERT_TRUE(message);
  const std::string path = (std::filesystem::current_path() / "RESCUE.BUL").string();
  EXPECT_EQ(*message, "Wren-Slate: the unsaved bulletin was written to " + path);
  document::Bulletin loaded;
  document::ReadBulletinFile("RESCUE.BUL", loaded);
  EXPECT_EQ(loaded, state.bulletin);
}

TEST(RescueTest, ACurrentDirectoryThatTakesNoFileSendsItToTheTemporaryDirectory) {
  TempDirCwd spare;  // stands in for the system's temporary directory
  const char* old_tmpdir = std::getenv("TMPDIR");
  const std::string saved_tmpdir = old_tmpdir ? old_tmpdir : "";
  ::setenv("TMPDIR", spare.path().c_str(), 1);
  terminal::ScriptedBackend backend;
  ui::Toolkit toolkit(backend);
  app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
  state.bulletin = TwoLines();
  std::optional<std::string> message;
  {
    TempDirCwd gone;
    std::filesystem::remove(gone.path());  // the current directory, removed under us
    message = app::RescueUnsavedBulletin(state);
  }
  if (old_tmpdir) {
    ::setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  const std::string path = (spare.path() / "RESCUE.BUL").string();
  EXPECT_EQ(message, "Wren-Slate: the unsaved bulletin was written to " + path);
  EXPECT_EQ(ReadBytes(path), "Welcome, callers!\r\nNew files are online.\r\n");
}

TEST_F(RescueFixture, NothingIsWrittenWithoutUnsavedText) {
  EXPECT_FALSE(app::RescueUnsavedBulletin(state));  // empty at start-up
  state.saved_bulletin = TwoLines();
  state.bulletin = TwoLines();
  EXPECT_FALSE(app::RescueUnsavedBulletin(state));  // as saved
  document::ClearBulletin(state.bulletin);
  EXPECT_FALSE(app::RescueUnsavedBulletin(state));  // New after a save: nothing to keep
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  state.bulletin.Line(1) = "x";
  EXPECT_TRUE(app::HasUnsavedEdits(state));
}

TEST_F(RescueFixture, ASaveCountsOnlyWhenTheFileHoldsTheBulletin) {
  state.bulletin = TwoLines();
  state.save_as_name = "NEWS";
  app::NoteSavedBulletin(state);  // no file
  EXPECT_TRUE(app::HasUnsavedEdits(state));
  WriteBytes("NEWS.BUL", "Welcome, callers!\r\n");
  app::NoteSavedBulletin(state);  // another bulletin's bytes
  EXPECT_TRUE(app::HasUnsavedEdits(state));
  ASSERT_EQ(::mkfifo("PIPE.BUL", 0644), 0);
  state.save_as_name = "PIPE";
  app::NoteSavedBulletin(state);  // not a regular file: not read, no hang
  EXPECT_TRUE(app::HasUnsavedEdits(state));
  state.save_as_name = "NEWS";
  document::WriteBulletinFile("NEWS", state.bulletin);
  app::NoteSavedBulletin(state);
  EXPECT_FALSE(app::HasUnsavedEdits(state));
}

// The terminal hangs up when the script runs out.
class HangUpBackend : public terminal::ScriptedBackend {
 public:
  ui::Event NextEvent() override {
    if (pending() == 0) throw ui::Interrupted(SIGHUP);
    return ScriptedBackend::NextEvent();
  }
};

struct HangUpFixture : ::testing::Test {
  HangUpFixture() : toolkit(backend), state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; }) {}
  // Runs the shell until the hang-up, then does what the program does then.
  std::optional<std::string> RunUntilHangUp() {
    EXPECT_THROW(app::RunShell(state), ui::Interrupted);
    return app::RescueUnsavedBulletin(state);
  }
  TempDirCwd dir;
  HangUpBackend backend;
  ui::Toolkit toolkit;
  app::AppState state;
};

TEST_F(HangUpFixture, TheLineUnderTheCursorIsRescuedToo) {
  backend.PushKey('1');
  backend.PushText("typed before the hang-up");
  ASSERT_TRUE(RunUntilHangUp());
  EXPECT_EQ(ReadBytes("RESCUE.BUL"), "typed before the hang-up\r\n");
}

// Each script ends with the hang-up.
TEST(HangUpTest, OnlyEditsNotYetSavedAreRescued) {
  using Script = std::function<void(terminal::ScriptedBackend&)>;
  const auto load_old = [](terminal::ScriptedBackend& b) {
    b.PushKey('2');
    for (int i = 0; i < 3; ++i) b.PushKey(ui::key::kBackspace);  // the "*.*"
    b.PushText("OLD.BUL");
    b.PushKey(ui::key::kEnter);
  };
  const auto type_and_save = [](terminal::ScriptedBackend& b) {
    b.PushKey('1');
    b.PushText("saved text");
    b.PushKey(ui::key::kF10);
    b.PushKey('5');
    b.PushText("NEWS");
    b.PushKey(ui::key::kF10);
  };
  struct Case {
    const char* name;
    Script script;
    std::optional<std::string> rescued;
  };
  const std::vector<Case> cases = {
      {"saved, at the menu", type_and_save, std::nullopt},
      {"saved, then edited",
       [&](terminal::ScriptedBackend& b) {
         type_and_save(b);
         b.PushKey('3');
         b.PushKey(ui::key::kEnd);
         b.PushText(" and more");
       },
       "saved text and more\r\n"},
      {"save cancelled",
       [](terminal::ScriptedBackend& b) {
         b.PushKey('1');
         b.PushText("kept");
         b.PushKey(ui::key::kF10);
         b.PushKey('5');
         b.PushText("NEWS");
         b.PushKey(ui::key::kEsc);
       },
       "kept\r\n"},
      {"loaded, in the editor", load_old, std::nullopt},
      {"loaded and edited",
       [&](terminal::ScriptedBackend& b) {
         load_old(b);
         b.PushKey(ui::key::kEnd);
         b.PushText(" and edited");
       },
       "loaded and edited\r\n"},
      {"typed, then a file loaded over it",
       [&](terminal::ScriptedBackend& b) {
         b.PushKey('1');
         for (int i = 0; i < 3; ++i) {
           b.PushText("typed");
           b.PushKey(ui::key::kEnter);
           b.PushKey(ui::key::kEnter);
         }
         b.PushKey(ui::key::kF10);
         load_old(b);
       },
       "loaded\r\n\r\ntyped\r\n\r\ntyped\r\n"},
  };
  for (const Case& c : cases) {
    TempDirCwd dir;
    WriteBytes("OLD.BUL", "loaded\r\n");
    HangUpBackend backend;
    ui::Toolkit toolkit(backend);
    app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
    c.script(backend);
    EXPECT_THROW(app::RunShell(state), ui::Interrupted) << c.name;
    const std::optional<std::string> message = app::RescueUnsavedBulletin(state);
    EXPECT_EQ(message.has_value(), c.rescued.has_value()) << c.name;
    if (c.rescued) {
      EXPECT_EQ(ReadBytes("RESCUE.BUL"), *c.rescued) << c.name;
    } else {
      EXPECT_FALSE(std::filesystem::exists("RESCUE.BUL")) << c.name;
    }
  }
}

}  // namespace
