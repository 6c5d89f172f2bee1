#include "app/recovery.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "app/recovery_offer.h"
#include "app/recovery_writer.h"
#include "app/rescue.h"
#include "app/shell.h"
#include "os/durable_copy.h"
#include "support/file_testing.h"
#include "support/frame.h"
#include "support/hook_backend.h"
#include "support/scratch_dir.h"
#include "support/scripted_backend.h"
#include "ui/keys.h"

namespace app {
namespace {

using std::chrono::milliseconds;
using test_support::ReadBytes;
using test_support::ScratchDir;
using test_support::WriteBytes;

TEST(RecoveryTest, TheStateDirectoryFollowsTheXdgRule) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/st", "/home/u", "/st/wren-slate"},
      {nullptr, "/home/u", "/home/u/.local/state/wren-slate"},
      {"", "/home/u", "/home/u/.local/state/wren-slate"},
      {"relative", "/home/u", "/home/u/.local/state/wren-slate"},  // ignored, as the rule says
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StateDirectoryFor(c.xdg, c.home), c.expected)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

// The private directory is made 0700 and tried first; one that others may
// write is no private place, and the old places serve alone.
TEST(RecoveryTest, ThePrivateDirectoryComesFirstWhenItIsTheUsersAlone) {
  ScratchDir dir;
  const char* const was = std::getenv("XDG_STATE_HOME");
  const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
  ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  const std::string state = dir / "state/wren-slate";
  std::vector<std::string> places = RescuePlaces();
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places[0], state);
  EXPECT_EQ(test_support::ModeBits(state), 0700u);
  EXPECT_EQ(places, RecoveryPlaces());
  ASSERT_EQ(::chmod(state.c_str(), 0777), 0);
  places = RescuePlaces();
  EXPECT_EQ(std::find(places.begin(), places.end(), state), places.end());
  if (saved) {
    ::setenv("XDG_STATE_HOME", saved->c_str(), 1);
  } else {
    ::unsetenv("XDG_STATE_HOME");
  }
}

TEST(RecoveryTest, TheFileNamesItsBoardDirectoryAfterTheText) {
  const std::string bytes = RecoveryFileBytes("Hello\r\n", "/srv/board");
  EXPECT_EQ(bytes, std::string("Hello\r\n\x1A/srv/board") + '\0');
  EXPECT_EQ(BoardDirectoryIn(bytes), "/srv/board");
  EXPECT_EQ(BoardDirectoryIn("Hello\r\n"), "");
  EXPECT_EQ(BoardDirectoryIn("Hello\r\n\x1A/cut"), "");  // no end: not told
}

std::vector<std::string> Names(const ScratchDir& dir) { return dir.Names(); }

// Sets the time of the last change of the file `path`; false when it could
// not.
bool SetModified(const std::string& path, time_t when) {
  const struct utimbuf times { when, when };
  return ::utime(path.c_str(), &times) == 0;
}

// The copy is handed over at the first wait a second or more after the first
// change not yet kept, not at every key, and a wait with no key ends for it
// a second and a half after: a burst of typing is one write a second, with
// no wake-up of its own; saved text leaves the file empty, and the end of
// the session removes it.
TEST(RecoveryTest, ACopyIsHandedOverASecondAfterTheFirstChangeAtTheLatestHalfASecondLater) {
  ScratchDir dir;
  Recovery recovery;
  recovery.places = {dir.path()};
  recovery.board_directory = "/board";
  const SteadyTime t0{};
  EXPECT_EQ(KeepRecoveryCopy(recovery, "", t0), -1);  // nothing unsaved
  EXPECT_EQ(KeepRecoveryCopy(recovery, "H\r\n", t0), 1500);
  EXPECT_EQ(KeepRecoveryCopy(recovery, "He\r\n", t0 + milliseconds(400)), 1100);
  EXPECT_EQ(KeepRecoveryCopy(recovery, "Hel\r\n", t0 + milliseconds(999)), 501);
  EXPECT_TRUE(Names(dir).empty());
  EXPECT_EQ(KeepRecoveryCopy(recovery, "Hel\r\n", t0 + milliseconds(1000)), -1);
  ASSERT_TRUE(recovery.writer->WaitUntilWritten());
  ASSERT_EQ(Names(dir).size(), 1u);
  const std::string name = Names(dir)[0];
  EXPECT_TRUE(IsRecoveryFileName(name)) << name;
  EXPECT_EQ(ReadBytes(dir / name), RecoveryFileBytes("Hel\r\n", "/board"));
  EXPECT_TRUE(os::HeldByAnInstance(dir / name));
  // The same text again: nothing to do.
  EXPECT_EQ(KeepRecoveryCopy(recovery, "Hel\r\n", t0 + milliseconds(1100)), -1);
  // The next change waits its second, from when it was first seen; with no
  // key meanwhile, the wait ends at a second and a half.
  EXPECT_EQ(KeepRecoveryCopy(recovery, "Hell\r\n", t0 + milliseconds(1100)), 1500);
  EXPECT_EQ(KeepRecoveryCopy(recovery, "Hello\r\n", t0 + milliseconds(2600)), -1);
  ASSERT_TRUE(recovery.writer->WaitUntilWritten());
  EXPECT_EQ(ReadBytes(dir / name), RecoveryFileBytes("Hello\r\n", "/board"));
  // Saved: the same file, emptied.
  EXPECT_EQ(KeepRecoveryCopy(recovery, "", t0 + milliseconds(2700)), 1500);
  EXPECT_EQ(KeepRecoveryCopy(recovery, "", t0 + milliseconds(3700)), -1);
  ASSERT_TRUE(recovery.writer->WaitUntilWritten());
  EXPECT_EQ(Names(dir), std::vector<std::string>{name});
  EXPECT_EQ(ReadBytes(dir / name), "");
  EndRecovery(recovery);
  EXPECT_TRUE(Names(dir).empty());
}

// A place that takes no file gives way to the next; with none, the writer
// tries again on its own a second later (not at every key), with the newest
// text, and the first place that takes it then keeps it.
TEST(RecoveryTest, APlaceThatTakesNoFileGivesWayToTheNext) {
  ScratchDir dir;
  Recovery recovery;
  recovery.places = {dir / "missing", dir.path()};
  const SteadyTime t0{};
  KeepRecoveryCopy(recovery, "Hi\r\n", t0);
  EXPECT_EQ(KeepRecoveryCopy(recovery, "Hi\r\n", t0 + milliseconds(1000)), -1);
  ASSERT_TRUE(recovery.writer->WaitUntilWritten());
  EXPECT_EQ(Names(dir).size(), 1u);

  ScratchDir later;
  const std::string place = later / "made later";
  Recovery nowhere;
  nowhere.places = {place};
  KeepRecoveryCopy(nowhere, "Hi\r\n", t0);
  EXPECT_EQ(KeepRecoveryCopy(nowhere, "Hi\r\n", t0 + milliseconds(1000)), -1);
  EXPECT_FALSE(nowhere.writer->WaitUntilWritten());
  const std::string path = RecoveryFilePath(nowhere);
  EXPECT_EQ(path.rfind(place + "/RECOVERY-", 0), 0u) << path;
  // The same text is not handed over again: the writer keeps it.
  EXPECT_EQ(KeepRecoveryCopy(nowhere, "Hi\r\n", t0 + milliseconds(2500)), -1);
  ASSERT_EQ(::mkdir(place.c_str(), 0700), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  struct stat st {};
  while (::stat(path.c_str(), &st) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_EQ(ReadBytes(path), RecoveryFileBytes("Hi\r\n", ""));
}

// The writer works on its own thread: a write that takes long (a slow disk,
// a file system over the network) holds no caller up, and the text that
// changed meanwhile goes in the next copy, the newest only.
TEST(RecoveryTest, TypingNeverWaitsForTheDisk) {
  ScratchDir dir;
  std::mutex mutex;
  std::condition_variable changed;
  bool held = true;
  std::vector<std::string> begun;
  Recovery recovery;
  recovery.places = {dir.path()};
  recovery.writer = std::make_unique<RecoveryWriter>(
      recovery.places, [&](os::DurableCopy& copy, std::string_view bytes) {
        std::unique_lock lock(mutex);
        begun.emplace_back(bytes.substr(0, bytes.find('\x1a')));
        changed.notify_all();
        changed.wait(lock, [&] { return !held; });
        return copy.Replace(bytes);
      });
  const SteadyTime t0{};
  KeepRecoveryCopy(recovery, "One\r\n", t0);
  EXPECT_EQ(KeepRecoveryCopy(recovery, "One\r\n", t0 + milliseconds(1000)), -1);
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !begun.empty(); });
  }
  // The first write is held up; the callers go on.
  KeepRecoveryCopy(recovery, "Two\r\n", t0 + milliseconds(1100));
  EXPECT_EQ(KeepRecoveryCopy(recovery, "Two\r\n", t0 + milliseconds(2100)), -1);
  KeepRecoveryCopy(recovery, "Three\r\n", t0 + milliseconds(2200));
  EXPECT_EQ(KeepRecoveryCopy(recovery, "Three\r\n", t0 + milliseconds(3200)), -1);
  {
    const std::lock_guard lock(mutex);
    held = false;
  }
  changed.notify_all();
  ASSERT_TRUE(recovery.writer->WaitUntilWritten());
  EXPECT_EQ(begun, (std::vector<std::string>{"One\r\n", "Three\r\n"}));
  EXPECT_EQ(ReadBytes(RecoveryFilePath(recovery)), RecoveryFileBytes("Three\r\n", ""));
  EndRecovery(recovery);
  EXPECT_TRUE(Names(dir).empty());
}

// Where no thread can be made (a limit on the user's processes, as a
// container's may be), the copy is still written, as it is handed over,
// rather than the program ending on the failure.
TEST(RecoveryTest, WithoutAThreadTheCopyIsWrittenAsItIsHandedOver) {
  ScratchDir dir;
  const bool root = ::geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  if (root) {
    ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
  }
  const int status = test_support::InChild([&] {
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return 2;
    const struct rlimit none { 0, 0 };
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return 3;
    try {
      std::thread([] {}).join();
      return 77;  // the limit does not hold here
    } catch (const std::system_error&) {
    }
    Recovery recovery;
    recovery.places = {dir.path()};
    const SteadyTime t0{};
    KeepRecoveryCopy(recovery, "Kept\r\n", t0);
    if (KeepRecoveryCopy(recovery, "Kept\r\n", t0 + milliseconds(1000)) != -1) return 4;
    const std::string path = RecoveryFilePath(recovery);
    if (ReadBytes(path) != RecoveryFileBytes("Kept\r\n", "")) return 5;
    EndRecovery(recovery);
    return Names(dir).empty() ? 0 : 6;
  });
  if (status == 77) GTEST_SKIP() << "a limit on processes does not stop a thread here";
  EXPECT_EQ(status, 0);
}

// What a killed instance left: only the user's files that hold text and
// that no running instance holds are offered, newest first; emptied ones and
// cut-short temporary files of free instances go.
TEST(RecoveryTest, FindsWhatKilledInstancesLeft) {
  ScratchDir dir;
  const std::string text = RecoveryFileBytes("Old\r\n", "/board/one");
  WriteBytes(dir / "RECOVERY-00000001.BUL", text);
  WriteBytes(dir / "RECOVERY-00000002.BUL", RecoveryFileBytes("New\r\n", "/board/two"));
  WriteBytes(dir / "RECOVERY-00000003.BUL", "");           // emptied: saved
  WriteBytes(dir / ".RECOVERY-00000004.BUL.tmp", "half");  // a cut-short write
  WriteBytes(dir / "NEWS.BUL", "not ours");
  ASSERT_TRUE(SetModified(dir / "RECOVERY-00000001.BUL", 1000000));
  // A running instance's copy, and its write in progress.
  os::DurableCopy running(dir.path(), "RECOVERY-00000005.BUL");
  ASSERT_EQ(running.Replace("Running\r\n"), 0);

  const std::vector<FoundRecovery> found = FindRecoveryFiles({dir.path(), dir / "missing"});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "RECOVERY-00000002.BUL");
  EXPECT_EQ(found[0].board_directory, "/board/two");
  EXPECT_EQ(found[1].name, "RECOVERY-00000001.BUL");
  EXPECT_EQ(found[1].board_directory, "/board/one");
  EXPECT_EQ(found[1].modified, 1000000);
  EXPECT_EQ(Names(dir),
            (std::vector<std::string>{"NEWS.BUL", "RECOVERY-00000001.BUL", "RECOVERY-00000002.BUL",
                                      "RECOVERY-00000005.BUL"}));
}

// At start each file is offered in turn: Esc leaves it for later, D needs a
// second D to remove it, L makes it the bulletin (unsaved) and this
// instance's own copy.
TEST(RecoveryTest, TheOfferLoadsLeavesOrDiscardsOnlyWhenConfirmed) {
  test_support::TempDirCwd cwd;
  ScratchDir state_dir;
  WriteBytes("Wrenslt.CFG", "Board\r\n");
  WriteBytes(state_dir / "RECOVERY-0000000A.BUL", RecoveryFileBytes("Loaded one\r\n", "/b"));
  WriteBytes(state_dir / "RECOVERY-0000000B.BUL", RecoveryFileBytes("Kept one\r\n", "/b"));
  WriteBytes(state_dir / "RECOVERY-0000000C.BUL", RecoveryFileBytes("Gone one\r\n", "/b"));
  WriteBytes(state_dir / "RECOVERY-0000000D.BUL", RecoveryFileBytes("Later one\r\n", "/b"));
  // Offered newest first: D, C, B, A.
  for (const auto& [name, when] :
       std::vector<std::pair<const char*, time_t>>{{"RECOVERY-0000000A.BUL", 1000},
                                                   {"RECOVERY-0000000B.BUL", 2000},
                                                   {"RECOVERY-0000000C.BUL", 3000},
                                                   {"RECOVERY-0000000D.BUL", 4000}}) {
    ASSERT_TRUE(SetModified(state_dir / name, when));
  }
  test_support::ScriptedBackend backend;
  ui::Toolkit toolkit(backend);
  AppState state(toolkit, [] { return os::CalendarDate{2027, 1, 4}; });
  state.recovery.places = {state_dir.path()};
  backend.PushKey('x');            // no answer: asked again
  backend.PushKey(ui::key::kEsc);  // D: later
  backend.PushKey('d');            // C: discard...
  backend.PushKey('d');            // ...confirmed
  backend.PushKey('d');            // B: discard...
  backend.PushKey('n');            // ...not confirmed: asked again
  backend.PushKey(ui::key::kEsc);  // B: later
  backend.PushKey('l');            // A: loaded
  ASSERT_TRUE(OfferRecoveries(state));
  EXPECT_EQ(backend.pending(), 0u);
  EXPECT_EQ(state.bulletin.lines[0], "Loaded one");
  EXPECT_TRUE(HasUnsavedEdits(state));
  EXPECT_EQ(state_dir.Names(),
            (std::vector<std::string>{"RECOVERY-0000000A.BUL", "RECOVERY-0000000B.BUL",
                                      "RECOVERY-0000000D.BUL"}));
  EXPECT_EQ(RecoveryFilePath(state.recovery), state_dir / "RECOVERY-0000000A.BUL");
  EXPECT_TRUE(os::HeldByAnInstance(state_dir / "RECOVERY-0000000A.BUL"));
}

// A rescue file in the private directory is offered as a recovery file is:
// its window names the board directory it records, or says that one an
// earlier version wrote records none; Load gives exactly its text.
TEST(RecoveryTest, TheOfferOfARescueFileNamesItsBoardDirectory) {
  test_support::TempDirCwd cwd;
  ScratchDir state_dir;
  WriteBytes(state_dir / "RESCUE.BUL", RecoveryFileBytes("Kept at a quit\r\n", "/srv/board/news"));
  WriteBytes(state_dir / "RESCUE1.BUL", "Kept by an earlier version\r\n");
  // Offered newest first: RESCUE1.BUL, then RESCUE.BUL.
  for (const auto& [name, when] :
       std::vector<std::pair<const char*, time_t>>{{"RESCUE.BUL", 1000}, {"RESCUE1.BUL", 2000}}) {
    ASSERT_TRUE(SetModified(state_dir / name, when));
  }
  test_support::HookBackend backend;
  ui::Toolkit toolkit(backend);
  AppState state(toolkit, [] { return os::CalendarDate{2027, 1, 4}; });
  state.recovery.places = {state_dir.path()};
  state.recovery.private_directory = state_dir.path();
  std::vector<std::string> windows;
  for (const int key : {static_cast<int>(ui::key::kEsc), static_cast<int>('l')}) {
    backend.At(static_cast<int>(backend.pending()),
               [&] { windows.push_back(test_support::FrameText(toolkit.screen().Save())); });
    backend.PushKey(key);
  }
  ASSERT_TRUE(OfferRecoveries(state));
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_NE(windows[0].find("RESCUE1.BUL"), std::string::npos) << windows[0];
  EXPECT_NE(windows[0].find("It ran in"), std::string::npos) << windows[0];
  EXPECT_NE(windows[0].find("(not recorded)"), std::string::npos) << windows[0];
  EXPECT_NE(windows[1].find("RESCUE.BUL"), std::string::npos) << windows[1];
  EXPECT_NE(windows[1].find("  /srv/board/news "), std::string::npos) << windows[1];
  EXPECT_EQ(windows[1].find("(not recorded)"), std::string::npos) << windows[1];
  EXPECT_EQ(RescueBytes(state.bulletin), "Kept at a quit\r\n");
}

}  // namespace
}  // namespace app
