// The Load command on a scripted backend, in a temporary current directory.
#include "app/load_bulletin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "os/file_io.h"
#include "support/scratch_dir.h"
#include "support/scripted_backend.h"
#include "ui/keys.h"

namespace app {
namespace {

using document::Bulletin;

class LoadBulletinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd_ = std::filesystem::current_path();
    parent_ = std::filesystem::canonical(dir_.path());
    std::filesystem::create_directory(parent_ / "bbs");
    std::filesystem::current_path(parent_ / "bbs");
    for (int i = 1; i <= 30; ++i) bulletin_.Line(i) = "old line " + std::to_string(i);
    toolkit_.screen().FillScreen(0x07, '.');
  }
  void TearDown() override { std::filesystem::current_path(saved_cwd_); }
  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void TypeName(const std::string& name) {
    for (int i = 0; i < 3; ++i) backend_.PushKey(ui::key::kBackspace);  // the "*.*"
    backend_.PushText(name);
    backend_.PushKey(ui::key::kEnter);
  }
  // Runs the Load; the stand-in for the shell's part replaces the bulletin,
  // counts its calls and checks that the chooser's window is off the screen
  // by then.
  void Load() {
    const ui::ScreenImage before = toolkit_.screen().Save();
    LoadBulletin(toolkit_, [&](Bulletin& loaded, std::uint64_t left_out) {
      EXPECT_EQ(toolkit_.screen().Save(), before);
      ++edits_;
      bulletin_ = loaded;
      left_out_ = left_out;
    });
  }

  test_support::ScratchDir dir_;
  std::filesystem::path saved_cwd_;
  std::filesystem::path parent_;  // dir_ with every link resolved
  test_support::ScriptedBackend backend_;
  ui::Toolkit toolkit_{backend_};
  Bulletin bulletin_;
  int edits_ = 0;
  std::uint64_t left_out_ = 1;
};

TEST_F(LoadBulletinTest, AFiveLineFileIsTheWholeBulletin) {
  Write("FIVE.BUL", "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
  TypeName("FIVE.BUL");
  Load();
  EXPECT_EQ(edits_, 1);
  EXPECT_EQ(left_out_, 0u);
  Bulletin expected;
  const char* lines[] = {"one", "two", "three", "four", "five"};
  for (int i = 1; i <= 5; ++i) expected.Line(i) = lines[i - 1];
  EXPECT_EQ(bulletin_, expected);  // nothing of the 30 old lines is left
}

TEST_F(LoadBulletinTest, OnlyAFileThatTakesLongToReadShowsANoticeMeanwhile) {
  const auto notices = [&] {
    int count = 0;
    for (const ui::ScreenImage& frame : backend_.frames()) {
      std::string row;
      for (int col = 1; col <= ui::kScreenCols; ++col) {
        row += static_cast<char>(frame.cells[(ui::kScreenRows - 1) * ui::kScreenCols + col - 1].ch);
      }
      if (row.find("Reading the file...") != std::string::npos) ++count;
    }
    return count;
  };
  backend_.RecordFrames(true);
  Write("SMALL.BUL", "small\r\n");
  TypeName("SMALL.BUL");
  Load();
  EXPECT_EQ(notices(), 0);

  Write("BIG.TXT", "big\r\n");  // and a hole up to 64 MiB
  ASSERT_EQ(::truncate("BIG.TXT", 64L << 20), 0);
  TypeName("BIG.TXT");
  Load();  // which checks that the editor finds the screen as it was
  EXPECT_EQ(notices(), 1);
  EXPECT_EQ(bulletin_.Line(1), "big");
  EXPECT_EQ(edits_, 2);
}

TEST_F(LoadBulletinTest, FilePickedFromTheListIsReadByItsFullPath) {
  Write("A.BUL", "first\r\n");
  Write("B.BUL", "second\r\n");
  backend_.PushKey(ui::key::kTab);
  backend_.PushKey(ui::key::kDown);
  backend_.PushKey(ui::key::kEnter);
  Load();
  EXPECT_EQ(edits_, 1);
  EXPECT_EQ(bulletin_.Line(1), "second");
  EXPECT_EQ(bulletin_.Line(2), "");
}

TEST_F(LoadBulletinTest, FileInAnotherDirectoryPickedAfterBrowsing) {
  Write(parent_ / "UP.BUL", "from above\r\n");
  Write("HERE.BUL", "");
  // The directory list: [..] first.
  backend_.PushKey(ui::key::kTab);
  backend_.PushKey(ui::key::kTab);
  backend_.PushKey(ui::key::kEnter);
  backend_.PushKey(ui::key::kF10);
  Load();
  EXPECT_EQ(edits_, 1);
  EXPECT_EQ(bulletin_.Line(1), "from above");
  EXPECT_EQ(std::filesystem::current_path(), parent_ / "bbs");
}

TEST_F(LoadBulletinTest, EmptyFileGivesAnEmptyBulletin) {
  Write("EMPTY.BUL", "");
  TypeName("EMPTY.BUL");
  Load();
  EXPECT_EQ(edits_, 1);
  EXPECT_EQ(bulletin_, Bulletin{});
}

TEST_F(LoadBulletinTest, NothingIsLoadedWhenCancelledRefusedOrMissing) {
  Write("NEWS.BUL", "news\r\n");
  Write(parent_ / "OLD.BUL", "old\r\n");
  const Bulletin before = bulletin_;
  struct Case {
    const char* what;
    std::function<void()> script;
  };
  const Case cases[] = {
      {"Esc", [this] { backend_.PushKey(ui::key::kEsc); }},
      {"Cancel", [this] { backend_.PushKey(ui::key::AltLetter('C')); }},
      {"leading dot", [this] { TypeName("../OLD.BUL"); }},
      {"no such file", [this] { TypeName("MISSING.BUL"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.script();
    Load();
    EXPECT_EQ(edits_, 0);
    EXPECT_EQ(bulletin_, before);
    EXPECT_EQ(backend_.pending(), 0u);
  }
}

TEST_F(LoadBulletinTest, TypedDirectoryOpensInTheChooser) {
  Write("NEWS.BUL", "news\r\n");
  std::filesystem::create_directory("folder");
  Write("folder/IN.BUL", "inside\r\n");
  const Bulletin before = bulletin_;
  const ui::ScreenImage screen_before = toolkit_.screen().Save();
  TypeName("folder");  // the chooser goes there and keeps running
  backend_.PushKey(ui::key::kEsc);
  Load();
  EXPECT_EQ(edits_, 0);
  EXPECT_EQ(bulletin_, before);
  EXPECT_EQ(toolkit_.screen().Save(), screen_before);  // the chooser's window is gone

  // Its files are then picked by their path.
  TypeName("folder");
  backend_.PushKey(ui::key::kF10);
  Load();
  EXPECT_EQ(edits_, 1);
  EXPECT_EQ(bulletin_.Line(1), "inside");
}

TEST_F(LoadBulletinTest, BinaryFileIsReadByTheTextRules) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  Write("DATA.BIN", bytes);
  TypeName("DATA.BIN");
  Load();
  EXPECT_EQ(edits_, 1);
  // The LF at 0x0A ends line 1, which gets its space before the next text;
  // the CR at 0x0D ends line 2; 0x1A ends the text within line 3.
  EXPECT_EQ(bulletin_.Line(1), bytes.substr(0, 10) + " ");
  EXPECT_EQ(bulletin_.Line(2), bytes.substr(11, 2));
  EXPECT_EQ(bulletin_.Line(3), bytes.substr(14, 0x1A - 14));
  EXPECT_EQ(bulletin_.Line(4), "");
}

}  // namespace
}  // namespace app
