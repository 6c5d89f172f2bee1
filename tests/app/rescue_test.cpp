#include "app/rescue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "document/bulletin_file.h"
#include "support/temp_dir.h"
#include "ui/file_io.h"
#include "ui/scripted_backend.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempDirCwd;
using testing_support::WriteBytes;

document::Bulletin TwoLines() {
  document::Bulletin bulletin;
  bulletin.Line(1) = "Welcome, callers!";
  bulletin.Line(2) = "New files are online.";
  return bulletin;
}

struct RescueFixture : ::testing::Test {
  RescueFixture() : toolkit(backend), state(toolkit, [] { return ui::CalendarDate{1994, 1, 5}; }) {}
  TempDirCwd dir;
  ui::ScriptedBackend backend;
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
  } catch (const ui::FileError& error) {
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

}  // namespace
