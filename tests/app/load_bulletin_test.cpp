// The Load command on a scripted backend, in a temporary current directory.
#include "app/load_bulletin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "os/file_error.h"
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
    LoadBulletin(toolkit_, [&](Bulletin& loaded, const document::BulletinRead& read) {
      EXPECT_EQ(toolkit_.screen().Save(), before);
      ++edits_;
      bulletin_ = loaded;
      left_out_ = read.left_out;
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

// A read long enough to show its notice hears the keyboard between buffers:
// Esc cancels it (the bulletin as it was, the editor not opened, a window
// saying so); other keys wait for the editor; a signal that ends the program
// ends the read too.
TEST_F(LoadBulletinTest, ALongReadIsCancelledByEscAndKeepsOtherKeysTypedAhead) {
  Write("BIG.TXT", "big\r\n");  // and a hole up to 64 MiB
  ASSERT_EQ(::truncate("BIG.TXT", 64L << 20), 0);
  const Bulletin before = bulletin_;

  TypeName("BIG.TXT");
  backend_.PushText("ab");  // typed for the editor, and then cancelled with it
  backend_.PushKey(ui::key::kEsc);
  backend_.PushKey(ui::key::kSpace);  // closes the window
  backend_.RecordFrames(true);
  Load();
  EXPECT_EQ(edits_, 0);
  EXPECT_EQ(bulletin_, before);
  EXPECT_EQ(backend_.pending(), 0u);
  ASSERT_FALSE(backend_.frames().empty());
  std::string shown;
  for (const ui::Cell& cell : backend_.frames().back().cells) shown += static_cast<char>(cell.ch);
  EXPECT_NE(shown.find("Reading was cancelled"), std::string::npos);
  EXPECT_EQ(toolkit_.screen().At(1, 25).ch, '.');  // the screen put back

  // Keys typed during the read are the editor's.
  TypeName("BIG.TXT");
  backend_.PushText("xy");
  std::string editor_got;
  LoadBulletin(toolkit_, [&](Bulletin& loaded, const document::BulletinRead&) {
    bulletin_ = loaded;
    editor_got += static_cast<char>(toolkit_.WaitEvent().key);
    editor_got += static_cast<char>(toolkit_.WaitEvent().key);
  });
  EXPECT_EQ(editor_got, "xy");
  EXPECT_EQ(bulletin_.Line(1), "big");
}

TEST_F(LoadBulletinTest, ASignalDuringALongReadEndsItWithTheBulletinUntouched) {
  Write("BIG.TXT", "big\r\n");
  ASSERT_EQ(::truncate("BIG.TXT", 64L << 20), 0);
  // The signal arrives once the read is under way.
  class SignalledBackend : public test_support::ScriptedBackend {
   public:
    std::optional<ui::Event> PollEvent() override {
      if (++polls_ == 3) throw ui::Interrupted(SIGTERM);
      return ScriptedBackend::PollEvent();
    }
    int polls_ = 0;
  } backend;
  ui::Toolkit toolkit(backend);
  for (int i = 0; i < 3; ++i) backend.PushKey(ui::key::kBackspace);
  backend.PushText("BIG.TXT");
  backend.PushKey(ui::key::kEnter);
  const Bulletin before = bulletin_;
  try {
    LoadBulletin(toolkit, [&](Bulletin&, const document::BulletinRead&) { ++edits_; });
    ADD_FAILURE() << "read to its end";
  } catch (const ui::Interrupted& interrupted) {
    EXPECT_EQ(interrupted.signal(), SIGTERM);
  }
  EXPECT_EQ(backend.polls_, 3);
  EXPECT_EQ(edits_, 0);
  EXPECT_EQ(bulletin_, before);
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

TEST_F(LoadBulletinTest, NothingIsLoadedWhenCancelled) {
  Write("NEWS.BUL", "news\r\n");
  const Bulletin before = bulletin_;
  for (const int key : {int{ui::key::kEsc}, ui::key::AltLetter('C')}) {
    backend_.PushKey(key);
    Load();
    EXPECT_EQ(edits_, 0);
    EXPECT_EQ(bulletin_, before);
    EXPECT_EQ(backend_.pending(), 0u);
  }
}

// A typed name is taken in the directory the chooser shows, after browsing
// too; ./ and ../ are plain relative paths; a name in another case finds the
// one file it can mean.
TEST_F(LoadBulletinTest, TypedNamesAreTakenInTheDirectoryShown) {
  std::filesystem::create_directory("sub");
  Write("sub/SUB.BUL", "in sub\r\n");
  Write("sub/beta.bul", "beta\r\n");
  Write("HERE.BUL", "here\r\n");
  Write(parent_ / "UP.BUL", "above\r\n");
  struct Case {
    const char* what;
    const char* typed_after_sub;  // nullptr: typed in the starting directory
    const char* typed;
    const char* line;
  };
  const Case cases[] = {
      {"a name in a browsed directory", "sub", "SUB.BUL", "in sub"},
      {"another case, one match", "sub", "BETA.BUL", "beta"},
      {"../ from a browsed directory", "sub", "../HERE.BUL", "here"},
      {"./", nullptr, "./HERE.BUL", "here"},
      {"../ from the start", nullptr, "../UP.BUL", "above"},
      {"another case behind a directory", nullptr, "sub/Beta.Bul", "beta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bulletin_.Line(1) = "old";
    if (c.typed_after_sub != nullptr) TypeName(c.typed_after_sub);
    TypeName(c.typed);
    const int edits_before = edits_;
    Load();
    EXPECT_EQ(edits_, edits_before + 1);
    EXPECT_EQ(bulletin_.Line(1), c.line);
    EXPECT_EQ(backend_.pending(), 0u);
  }
}

TEST_F(LoadBulletinTest, ANameThatCannotBeLoadedIsAFileErrorNotSilence) {
  Write("Twin.BUL", "one\r\n");
  Write("TWIN.bul", "two\r\n");
  std::filesystem::create_directory("sub");
  Write("sub/IN.BUL", "in\r\n");
  const Bulletin before = bulletin_;
  struct Case {
    const char* what;
    const char* typed;
    int code;
  };
  const Case cases[] = {
      {"no such file", "MISSING.BUL", 2},
      {"two in other cases", "twin.bul", 2},
      {"no such file after browsing", "sub", 2},
      {"no such directory", "nowhere/X.BUL", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.typed) == "sub") {
      TypeName("sub");
      TypeName("HERE.BUL");
    } else {
      TypeName(c.typed);
    }
    try {
      Load();
      ADD_FAILURE() << "loaded";
    } catch (const os::FileError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.op(), os::FileOp::kOpen);
    }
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
  // The LF at 0x0A ends line 1 and the CR at 0x0D line 2, each of which
  // gets its space before the next text; 0x1A ends the text within line 3.
  // The bytes are not UTF-8, and are read as they stand.
  EXPECT_EQ(bulletin_.Line(1), bytes.substr(0, 10) + " ");
  EXPECT_EQ(bulletin_.Line(2), bytes.substr(11, 2) + " ");
  EXPECT_EQ(bulletin_.Line(3), bytes.substr(14, 0x1A - 14));
  EXPECT_EQ(bulletin_.Line(4), "");
}

}  // namespace
}  // namespace app
