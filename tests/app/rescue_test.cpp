#include "app/rescue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "app/recovery.h"
#include "app/shell.h"
#include "document/bulletin_file.h"
#include "os/file_error.h"
#include "support/frame.h"
#include "support/hook_backend.h"
#include "support/scratch_dir.h"
#include "support/scripted_backend.h"
#include "ui/keys.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDirCwd;
using test_support::WriteBytes;

// What a rescue file holds: the text, then the board directory after 0x1A,
// here the current directory, which the shell takes at start.
std::string Rescued(const std::string& text) {
  return app::RecoveryFileBytes(text, std::filesystem::current_path().string());
}

// Short enough and without a gap, so the .BUL writer and the rescue give the same bytes for it:
// two lines, each ended by CR LF.
document::Bulletin TwoLines() {
  document::Bulletin bulletin;
  bulletin.Line(1) = "Welcome, callers!";
  bulletin.Line(2) = "New files are online.";
  return bulletin;
}

struct RescueFixture : ::testing::Test {
  RescueFixture() : toolkit(backend), state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; }) {}
  TempDirCwd dir;
  test_support::ScriptedBackend backend;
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
  const std::string path = app::WriteRescueFile(".", TwoLines(), "/srv/board");
  EXPECT_EQ(path, "RESCUE2.BUL");
  EXPECT_EQ(ReadBytes("RESCUE.BUL"), "an earlier rescue");
  EXPECT_EQ(ReadBytes("RESCUE2.BUL"),
            std::string("Welcome, callers!\r\nNew files are online.\r\n\x1A/srv/board") + '\0');
  EXPECT_EQ(app::WriteRescueFile(dir.path().string(), TwoLines(), "/srv/board"),
            (dir.path() / "RESCUE3.BUL").string());
}

TEST_F(RescueFixture, AMissingDirectoryFailsWithError3) {
  try {
    app::WriteRescueFile("gone", TwoLines(), "/srv/board");
    FAIL() << "no error";
  } catch (const os::FileError& error) {
    EXPECT_EQ(error.code(), 3);
    EXPECT_EQ(error.path(), "gone/RESCUE.BUL");
  }
}

// The board directory after the text is no part of it for the reader.
TEST_F(RescueFixture, ARescueFileLoadsBackAsTheBulletin) {
  state.recovery.board_directory = "/srv/board";
  state.bulletin = TwoLines();
  state.bulletin.Line(2) += std::string(40, 'x');  // 61 characters
  state.bulletin.Line(5) = "   blanks kept   ";
  const std::optional<app::Rescue> rescue = app::RescueUnsavedBulletin(state);
  ASSERT_TRUE(rescue);
  const std::string path = (std::filesystem::current_path() / "RESCUE.BUL").string();
  EXPECT_EQ(rescue->path, path);
  EXPECT_EQ(rescue->message, "wren-slate: the unsaved bulletin was written to " + path);
  EXPECT_EQ(app::BoardDirectoryIn(ReadBytes("RESCUE.BUL")), "/srv/board");
  document::Bulletin loaded;
  document::ReadBulletinFile("RESCUE.BUL", loaded);
  EXPECT_EQ(loaded, state.bulletin);
}

// An environment variable set for the life of the object, then put back as
// it was.
class EnvSetting {
 public:
  EnvSetting(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;
  ~EnvSetting() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty when TMPDIR was not set at all, in which case the destructor removes it instead of
  // leaving it set to an empty string.
  std::optional<std::string> old_;
};

TEST(RescueTest, ThePlacesTriedAreHereHomeTheTemporaryDirectoryAndDevShm) {
  TempDirCwd here;
  const std::string cwd = std::filesystem::current_path().string();
  {
    const EnvSetting home("HOME", "/home/sysop/");
    const EnvSetting tmpdir("TMPDIR", "/var/tmp");
    EXPECT_EQ(app::RescuePlaces(),
              (std::vector<std::string>{cwd, "/home/sysop", "/var/tmp", "/dev/shm"}));
  }
  const EnvSetting home("HOME", cwd);  // each once
  const EnvSetting tmpdir("TMPDIR", "");
  EXPECT_EQ(app::RescuePlaces(), (std::vector<std::string>{cwd, "/tmp", "/dev/shm"}));
}

TEST(RescueTest, APlaceThatTakesNoFileSendsItToTheNextOne) {
  TempDirCwd spare;  // the next place
  test_support::ScriptedBackend backend;
  ui::Toolkit toolkit(backend);
  app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
  state.recovery.board_directory = "/srv/board";
  state.bulletin = TwoLines();
  std::optional<app::Rescue> rescue;
  {
    TempDirCwd gone;
    std::filesystem::remove(gone.path());  // the current directory, removed under us
    state.rescue_places = {gone.path().string(), "/nonexistent/wren-slate-home",
                           spare.path().string()};
    rescue = app::RescueUnsavedBulletin(state);
    // Not in the current directory: the line below the farewell gives the path.
    if (rescue) {
      EXPECT_EQ(app::KeptNotice(rescue->path),
                "wren-slate: unsaved text kept in " + rescue->path + ".");
    }
  }
  const std::string path = (spare.path() / "RESCUE.BUL").string();
  ASSERT_TRUE(rescue);
  EXPECT_EQ(rescue->path, path);
  EXPECT_EQ(rescue->message, "wren-slate: the unsaved bulletin was written to " + path);
  EXPECT_EQ(ReadBytes(path),
            app::RecoveryFileBytes("Welcome, callers!\r\nNew files are online.\r\n", "/srv/board"));
}

// In a directory that others may write, the rescue file is private and its
// name cannot be taken first; in the user's own it is made like any saved
// file.
TEST(RescueTest, InASharedDirectoryTheFileIsPrivateUnderAnUnguessableName) {
  TempDirCwd dir;
  const mode_t old_mask = ::umask(022);
  ASSERT_EQ(::mkdir("shared", 01777), 0);
  ASSERT_EQ(::chmod("shared", 01777), 0);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    WriteBytes("shared/" + app::RescueFileName(attempt), "taken by another");
  }
  const std::string shared = app::WriteRescueFile("shared", TwoLines(), "/srv/board");
  const std::string own = app::WriteRescueFile(".", TwoLines(), "/srv/board");
  ::umask(old_mask);

  const std::string name = std::filesystem::path(shared).filename().string();
  EXPECT_EQ(name.size(), std::string("RESCUE-12345678.BUL").size()) << name;
  EXPECT_EQ(name.rfind("RESCUE-", 0), 0u) << name;
  EXPECT_EQ(ReadBytes(shared),
            app::RecoveryFileBytes("Welcome, callers!\r\nNew files are online.\r\n", "/srv/board"));
  EXPECT_EQ(test_support::ModeBits(shared), 0600u);
  EXPECT_NE(app::WriteRescueFile("shared", TwoLines(), "/srv/board"), shared);
  EXPECT_EQ(own, "RESCUE.BUL");
  EXPECT_EQ(test_support::ModeBits(own), 0644u);
}

// No place takes the rescue file: the quit says so in a window and the
// program goes on; only a second Q there quits without the text.
TEST(RescueTest, AQuitWhoseTextIsKeptNowhereAsksFirst) {
  TempDirCwd dir;
  const std::string later = (dir.path() / "later").string();  // no such directory yet
  test_support::HookBackend backend;
  ui::Toolkit toolkit(backend);
  app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
  state.rescue_places = {"/nonexistent/wren-slate-here", later};
  backend.RecordFrames(true);
  backend.PushKey('1');
  backend.PushText("kept after all");
  backend.PushKey(ui::key::kEsc);
  backend.PushKey('q');  // the window: any other key goes back
  std::string window;
  backend.At(static_cast<int>(backend.pending()),
             [&] { window = test_support::FrameText(toolkit.screen().Save()); });
  backend.PushKey(ui::key::kSpace);
  // Room is made; the next quit keeps the text.
  backend.At(static_cast<int>(backend.pending()),
             [&] { std::filesystem::create_directory(later); });
  backend.PushKey('q');
  app::ShellOutcome outcome = app::RunShell(state);
  EXPECT_NE(window.find("The unsaved bulletin could not be kept."), std::string::npos) << window;
  EXPECT_NE(window.find("/nonexistent/wren-slate-here"), std::string::npos) << window;
  EXPECT_NE(window.find("Q or Esc: quit without it."), std::string::npos) << window;
  EXPECT_EQ(outcome.exit_code, 0);
  ASSERT_TRUE(outcome.rescue);
  EXPECT_EQ(outcome.rescue->path, later + "/RESCUE.BUL");
  EXPECT_EQ(ReadBytes(later + "/RESCUE.BUL"), Rescued("kept after all\r\n"));

  for (const int second : {static_cast<int>('Q'), ui::key::kEsc}) {
    SCOPED_TRACE(second);
    test_support::ScriptedBackend again;
    ui::Toolkit toolkit2(again);
    app::AppState lost(toolkit2, [] { return os::CalendarDate{1994, 1, 5}; });
    lost.rescue_places = {"/nonexistent/wren-slate-here"};
    again.PushKey('1');
    again.PushText("lost");
    again.PushKey(ui::key::kEsc);
    again.PushKey(ui::key::kEsc);
    again.PushKey(second);
    outcome = app::RunShell(lost);
    EXPECT_TRUE(outcome.farewell);
    EXPECT_EQ(outcome.exit_code, 1);
    ASSERT_TRUE(outcome.rescue);
    EXPECT_EQ(outcome.rescue->path, "");
    EXPECT_EQ(outcome.rescue->message,
              "wren-slate: the unsaved bulletin could not be written: error 3 (Path not found) on "
              "/nonexistent/wren-slate-here/RESCUE.BUL; tried /nonexistent/wren-slate-here");
  }
}

// At each wait the crash handler is handed the whole rescue file, the board
// directory after the text, and the recovery copy gets the text alone.
TEST(CrashRescueWaitHookTest, HandsOnTheRescueFileAndTheTextToTheRecoveryCopy) {
  TempDirCwd dir;
  test_support::ScriptedBackend backend;
  ui::Toolkit toolkit(backend);
  app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
  state.recovery.places = {dir.path().string()};
  state.recovery.board_directory = "/srv/board";
  int files_set = 0;
  std::string handed = "none yet";
  std::string recovery_file;
  std::function<int()> hook = app::CrashRescueWaitHook(
      state, app::CrashRescuePlaces({dir.path().string()}),
      [&](const std::vector<app::RescueCandidate>& files) {
        ++files_set;
        EXPECT_FALSE(files.empty());
      },
      [&](std::string_view bytes) { handed = bytes; },
      [&](const std::string& path) { recovery_file = path; });
  EXPECT_EQ(hook(), -1);
  EXPECT_EQ(handed, "");
  EXPECT_EQ(files_set, 0);

  state.bulletin = TwoLines();
  const std::string kept =
      app::RecoveryFileBytes("Welcome, callers!\r\nNew files are online.\r\n", "/srv/board");
  // Called again when it asks to be, as the terminal does, until the
  // recovery copy is written.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int next = hook(); next >= 0 && std::chrono::steady_clock::now() < deadline; next = hook()) {
    EXPECT_EQ(handed, kept);
    std::this_thread::sleep_for(std::chrono::milliseconds(next));
  }
  EXPECT_EQ(handed, kept);
  EXPECT_EQ(files_set, 1);
  ASSERT_FALSE(recovery_file.empty());
  ASSERT_TRUE(state.recovery.writer->WaitUntilWritten());
  EXPECT_EQ(ReadBytes(recovery_file), kept);  // one board directory, not two

  state.saved_bulletin = state.bulletin;
  hook();
  EXPECT_EQ(handed, "");
  EXPECT_EQ(files_set, 1);
  app::EndRecovery(state.recovery);
}

// The bulletin counts as unsaved when it holds text and differs from the saved one. After the
// clear it differs from the saved two lines but is empty, so there is nothing to keep; a single
// character is enough to change that.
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

// The terminal hangs up when the script runs out.
class HangUpBackend : public test_support::ScriptedBackend {
 public:
  ui::Event NextEvent() override {
    // The exception takes the place of waiting for input, so a script that does not quit still
    // gets out of the shell.
    if (pending() == 0) throw ui::Interrupted(SIGHUP);
    return ScriptedBackend::NextEvent();
  }
};

struct HangUpFixture : ::testing::Test {
  HangUpFixture() : toolkit(backend), state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; }) {}
  // Runs the shell until the hang-up, then does what the program does then.
  std::optional<app::Rescue> RunUntilHangUp() {
    // The exception passes through the shell, and the state must still hold the typed text for the
    // rescue that follows.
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
  EXPECT_EQ(ReadBytes("RESCUE.BUL"), Rescued("typed before the hang-up\r\n"));
}

// Each script ends with the hang-up, and again with a quit from the menu:
// both keep the same text.
TEST(SessionEndTest, OnlyTextNoFileHoldsIsRescued) {
  using Script = std::function<void(test_support::ScriptedBackend&)>;
  const auto load_old = [](test_support::ScriptedBackend& b) {
    b.PushKey('2');
    for (int i = 0; i < 3; ++i) b.PushKey(ui::key::kBackspace);  // the "*.*"
    b.PushText("OLD.BUL");
    b.PushKey(ui::key::kEnter);
  };
  const auto save_as = [](test_support::ScriptedBackend& b, const char* name) {
    b.PushKey('5');
    b.PushText(name);
    b.PushKey(ui::key::kF10);
  };
  const auto type_and_save = [&](test_support::ScriptedBackend& b) {
    b.PushKey('1');
    b.PushText("saved text");
    b.PushKey(ui::key::kF10);
    save_as(b, "NEWS");
  };
  struct Case {
    const char* name;
    Script script;
    std::optional<std::string> rescued;
  };
  const std::vector<Case> cases = {
      {"nothing typed", [](test_support::ScriptedBackend&) {}, std::nullopt},
      {"saved, at the menu", type_and_save, std::nullopt},
      {"saved, then edited",
       [&](test_support::ScriptedBackend& b) {
         type_and_save(b);
         b.PushKey('3');
         b.PushKey(ui::key::kEnd);
         b.PushText(" and more");
       },
       "saved text and more\r\n"},
      {"saved with text below 21 empty lines: the file holds it all",
       [&](test_support::ScriptedBackend& b) {
         b.PushKey('1');
         b.PushText("top");
         b.PushKey(ui::key::kCtrlPgDn);
         b.PushText("END of bulletin");
         b.PushKey(ui::key::kF10);
         save_as(b, "NEWS");
       },
       std::nullopt},
      {"save cancelled",
       [](test_support::ScriptedBackend& b) {
         b.PushKey('1');
         b.PushText("kept");
         b.PushKey(ui::key::kF10);
         b.PushKey('5');
         b.PushText("NEWS");
         b.PushKey(ui::key::kEsc);
       },
       "kept\r\n"},
      {"saved under an empty name",
       [&](test_support::ScriptedBackend& b) {
         b.PushKey('1');
         b.PushText("kept");
         b.PushKey(ui::key::kF10);
         save_as(b, "");
       },
       "kept\r\n"},
      {"save failed",
       [&](test_support::ScriptedBackend& b) {
         b.PushKey('1');
         b.PushText("kept");
         b.PushKey(ui::key::kF10);
         save_as(b, "DIR");           // DIR.BUL is a directory
         b.PushKey(ui::key::kEnter);  // the error window
       },
       "kept\r\n"},
      {"generated, not saved",
       [](test_support::ScriptedBackend& b) {
         b.PushKey('1');
         b.PushText("kept");
         b.PushKey(ui::key::kF10);
         b.PushKey('4');
         b.PushText("NEWS");
         b.PushKey(ui::key::kF10);
       },
       "kept\r\n"},
      {"loaded, in the editor", load_old, std::nullopt},
      {"loaded and edited",
       [&](test_support::ScriptedBackend& b) {
         load_old(b);
         b.PushKey(ui::key::kEnd);
         b.PushText(" and edited");
       },
       "loaded and edited\r\n"},
      {"saved, then a shorter file loaded over it",
       [&](test_support::ScriptedBackend& b) {
         b.PushKey('1');
         b.PushText("first");
         b.PushKey(ui::key::kEnter);
         b.PushKey(ui::key::kEnter);
         b.PushText("second");
         b.PushKey(ui::key::kF10);
         save_as(b, "NEWS");
         load_old(b);
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    for (const bool quit : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (quit ? ", then a quit" : ", then a hang-up"));
      TempDirCwd dir;
      WriteBytes("OLD.BUL", "loaded\r\n");
      std::filesystem::create_directory("DIR.BUL");
      HangUpBackend backend;
      ui::Toolkit toolkit(backend);
      app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
      c.script(backend);
      std::optional<app::Rescue> rescue;
      if (quit) {
        // Out of the editor when it is open, then Esc at the menu.
        backend.PushKey(ui::key::kEsc);
        backend.PushKey(ui::key::kEsc);
        const app::ShellOutcome outcome = app::RunShell(state);
        EXPECT_TRUE(outcome.farewell);
        EXPECT_EQ(outcome.exit_code, 0);
        EXPECT_EQ(outcome.message, "Thanks for using Wren-Slate v1.00.g");
        EXPECT_EQ(toolkit.screen().Text(1, 1, 80),
                  "Thanks for using Wren-Slate v1.00.g" + std::string(45, ' '));
        rescue = outcome.rescue;
      } else {
        EXPECT_THROW(app::RunShell(state), ui::Interrupted);
        rescue = app::RescueUnsavedBulletin(state);
      }
      EXPECT_EQ(rescue.has_value(), c.rescued.has_value());
      if (c.rescued) {
        const std::string path = (std::filesystem::current_path() / "RESCUE.BUL").string();
        EXPECT_EQ(rescue->path, path);
        EXPECT_EQ(rescue->message, quit
                                       ? "wren-slate: unsaved text kept in RESCUE.BUL."
                                       : "wren-slate: the unsaved bulletin was written to " + path);
        EXPECT_EQ(ReadBytes("RESCUE.BUL"), Rescued(*c.rescued));
      } else {
        EXPECT_FALSE(std::filesystem::exists("RESCUE.BUL"));
      }
    }
  }
}

// New and Load replace the bulletin. Text in it that no file holds goes to
// a rescue file first, never over an earlier one, and the editor that opens
// next says where until the operator's next key. Each script ends in the
// editor that New or Load opened, where an "x" is typed; then the terminal
// hangs up.
TEST(ReplacingTheBulletinTest, UnsavedTextIsKeptFirstAndTheNextScreenSaysWhere) {
  using Script = std::function<void(test_support::ScriptedBackend&)>;
  const auto type = [](const char* text) {
    return [text](test_support::ScriptedBackend& b) {
      b.PushKey('1');
      b.PushText(text);
      b.PushKey(ui::key::kF10);
    };
  };
  const auto load_old = [](test_support::ScriptedBackend& b) {
    b.PushKey('2');
    for (int i = 0; i < 3; ++i) b.PushKey(ui::key::kBackspace);  // the "*.*"
    b.PushText("OLD.BUL");
    b.PushKey(ui::key::kEnter);
  };
  struct Case {
    const char* name;
    std::vector<Script> steps;
    std::vector<std::pair<std::string, std::string>> kept;  // rescue files and their bytes
    std::string notice;  // on the bottom row of the last editor until the "x"
    std::string line1;   // of the bulletin at the end
  };
  const std::string kept_here = "Unsaved text kept in RESCUE.BUL.";
  const std::vector<Case> cases = {
      {"New over typed text",
       {type("typed"), [](test_support::ScriptedBackend& b) { b.PushKey('1'); }},
       {{"RESCUE.BUL", "typed\r\n"}},
       kept_here,
       "x"},
      {"Esc, then Enter on New as the menu shows it",
       {[](test_support::ScriptedBackend& b) {
         b.PushKey('1');
         b.PushText("typed");
         b.PushKey(ui::key::kEsc);
         b.PushKey(ui::key::kEnter);
       }},
       {{"RESCUE.BUL", "typed\r\n"}},
       kept_here,
       "x"},
      {"Load over typed text",
       {type("typed"), load_old},
       {{"RESCUE.BUL", "typed\r\n"}},
       kept_here,
       "xoaded"},
      {"each New keeps its own file",
       {type("one"), type("two"), [](test_support::ScriptedBackend& b) { b.PushKey('1'); }},
       {{"RESCUE.BUL", "one\r\n"}, {"RESCUE1.BUL", "two\r\n"}},
       "Unsaved text kept in RESCUE1.BUL.",
       "x"},
      {"New over saved text keeps nothing",
       {type("saved"),
        [](test_support::ScriptedBackend& b) {
          b.PushKey('5');
          b.PushText("NEWS");
          b.PushKey(ui::key::kF10);
          b.PushKey('1');
        }},
       {},
       "",
       "x"},
      {"Load over a loaded bulletin keeps nothing",
       {load_old, [](test_support::ScriptedBackend& b) { b.PushKey(ui::key::kF10); }, load_old},
       {},
       "",
       "xoaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirCwd dir;
    WriteBytes("OLD.BUL", "loaded\r\n");
    HangUpBackend backend;
    backend.RecordFrames(true);
    ui::Toolkit toolkit(backend);
    app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
    for (const Script& step : c.steps) step(backend);
    backend.PushKey('x');
    EXPECT_THROW(app::RunShell(state), ui::Interrupted);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().filename().string().rfind("RESCUE", 0) == 0)
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected_names;
    for (const auto& [name, bytes] : c.kept) {
      expected_names.push_back(name);
      EXPECT_EQ(ReadBytes(name), Rescued(bytes)) << name;
    }
    EXPECT_EQ(names, expected_names);
    EXPECT_EQ(state.bulletin.Line(1), c.line1);

    // The frame in which the last editor waits for its first key, and the
    // screen after it.
    ASSERT_GE(backend.frames().size(), 2u);
    const ui::ScreenImage& waiting = backend.frames()[backend.frames().size() - 2];
    const ui::Screen& after = toolkit.screen();
    const std::string bottom = test_support::TextAt(waiting, 1, ui::kScreenRows, ui::kScreenCols);
    for (int col = 1; col <= ui::kScreenCols; ++col) {
      EXPECT_EQ(after.At(col, ui::kScreenRows), (ui::Cell{0xDB, 0x04})) << col;
    }
    if (c.notice.empty()) {
      EXPECT_EQ(bottom, std::string(ui::kScreenCols, '\xDB'));
      continue;
    }
    const std::string shown = " " + c.notice + " ";
    const std::size_t at = bottom.find(shown);
    ASSERT_NE(at, std::string::npos) << bottom;
    EXPECT_EQ(at + 1, (ui::kScreenCols - shown.size()) / 2);  // centred as the status line is
    EXPECT_EQ(test_support::CellAt(waiting, static_cast<int>(at) + 2, ui::kScreenRows).attr, 0x4F);
  }
}

// New over text that no directory takes: the bulletin is not replaced and
// the operator is told why.
TEST(ReplacingTheBulletinTest, TextThatCanBeKeptNowhereStays) {
  // The current directory goes just before New is chosen; the terminal
  // hangs up when the script runs out.
  class RemovingBackend : public test_support::ScriptedBackend {
   public:
    ui::Event NextEvent() override {
      if (pending() == 0) throw ui::Interrupted(SIGHUP);
      if (pending() == 2) std::filesystem::remove_all(std::filesystem::current_path());
      return ScriptedBackend::NextEvent();
    }
  };
  TempDirCwd gone;
  RemovingBackend backend;
  backend.RecordFrames(true);
  ui::Toolkit toolkit(backend);
  app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
  state.rescue_places = {std::filesystem::current_path().string(), "/nonexistent/wren-slate-tmp"};
  backend.PushKey('1');
  backend.PushText("kept");
  backend.PushKey(ui::key::kF10);
  backend.PushKey('1');              // New
  backend.PushKey(ui::key::kEnter);  // closes the window that says why not
  EXPECT_THROW(app::RunShell(state), ui::Interrupted);
  EXPECT_EQ(state.bulletin.Line(1), "kept");
  bool told = false;
  for (const ui::ScreenImage& frame : backend.frames()) {
    for (int row = 1; row <= ui::kScreenRows; ++row) {
      if (test_support::TextAt(frame, 1, row, 80)
              .find("The unsaved text could not be kept in a file:") != std::string::npos) {
        told = true;
      }
    }
  }
  EXPECT_TRUE(told);
  // Back at the menu, not in an editor on an empty bulletin.
  EXPECT_EQ(toolkit.screen().Text(31, 10, 12), "New Bulletin");
}

}  // namespace
