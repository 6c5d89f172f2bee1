// File faults end to end through the shell on a scripted screen: Save and
// Generate through their dialog, Load through the chooser. Each shows its
// error number and message in the error window, leaves the bulletin and
// every earlier file as they were, writes no half file, and brings the menu
// back; the quit that follows keeps the unsaved text in RESCUE.BUL. Run as
// root, the table runs again as an unprivileged user, for the faults that
// root's rights would hide. A case that needs a process of its own (another
// user, a file-size limit, a wait that must not last) runs the shell in a
// forked child.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/recovery.h"
#include "app/shell.h"
#include "document/bulletin.h"
#include "support/frame.h"
#include "support/hook_backend.h"
#include "support/scratch_dir.h"
#include "support/scripted_backend.h"
#include "ui/keys.h"

namespace {

namespace fs = std::filesystem;
namespace key = ui::key;
using test_support::ReadBytes;
using test_support::TempDirCwd;
using test_support::WriteBytes;

const bool kRunAsRoot = ::geteuid() == 0;

using test_support::FrameText;
using test_support::HookBackend;

// Everything under `dir`, by relative path: " -> target" for a link, "/" for
// a directory, "=fifo" for a FIFO, or "=" and the bytes of a file.
std::map<std::string, std::string> Entries(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().lexically_relative(dir).string();
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_fifo()) {
      entries[name] = "=fifo";
    } else if (entry.is_directory()) {
      entries[name] = "/";
    } else {
      entries[name] = "=" + ReadBytes(entry.path().string());
    }
  }
  return entries;
}

// A tmpfs of four pages mounted on "d", holding a one-page NEWS.BUL and
// FILL of `fill` bytes.
std::string MountSmallDisk(std::size_t fill = 8192) {
  if (!kRunAsRoot) return "mounting a tmpfs needs root";
  fs::create_directory("d");
  if (::mount("tmpfs", "d", "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0755") != 0) {
    return std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
  }
  WriteBytes("d/NEWS.BUL", "old bulletin\r\n");
  WriteBytes("d/FILL", std::string(fill, 'f'));
  return "";
}

// A second user: the owner of files the test's user did not make.
constexpr uid_t kOwner = 1234;
// The test's user in cases run as someone else: not the owner, not root.
constexpr uid_t kSaver = 4321;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ADD_FAILURE() << "cannot stat " << path;
  return st;
}

// A check that the file at `path` has the owner, group and permission bits
// given.
std::function<void()> OwnedAs(const char* path, uid_t uid, gid_t gid, mode_t mode) {
  return [=] {
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_uid, uid) << path;
    EXPECT_EQ(st.st_gid, gid) << path;
    EXPECT_EQ(st.st_mode & 07777, mode) << path;
  };
}

// A file of kOwner's, made by root.
void WriteOwned(const std::string& path, const std::string& bytes, uid_t uid, gid_t gid,
                mode_t mode) {
  WriteBytes(path, bytes);
  if (::chown(path.c_str(), uid, gid) != 0 || ::chmod(path.c_str(), mode) != 0) {
    ADD_FAILURE() << "cannot give " << path << " to " << uid << ":" << gid;
  }
}

// In the child: becomes kSaver, in group kSaver and in `groups` besides.
void BecomeSaver(std::vector<gid_t> groups) {
  if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kSaver) != 0 ||
      ::setuid(kSaver) != 0) {
    ADD_FAILURE() << "cannot become user " << kSaver << ": " << std::strerror(errno);
  }
}

// In the child: a file-size limit of `bytes`, with SIGXFSZ ignored as the
// program does.
void LimitFileSize(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  std::signal(SIGXFSZ, SIG_IGN);
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ADD_FAILURE() << "cannot limit the file size";
}

constexpr const char* kTyped = "keep this text";

// About 80 lines of 61: more than one page of file.
std::string LongText() {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "abcdefghi ";
  return text;
}

struct FaultCase {
  const char* name;
  enum class Needs { kAnyone, kRoot, kNotRoot } needs;
  // Prepares the current directory; returns why the case cannot run here,
  // or nothing.
  std::function<std::string()> setup;
  // The command's keys, from the menu; the shell first types kTyped in a
  // new bulletin, and after the command closes the error window (if any)
  // and quits.
  std::function<void(HookBackend&)> command;
  std::optional<int> error;                          // the error number the window must show
  std::string error_line;                            // and its second line
  std::map<std::string, std::string> entries_after;  // of the current directory
  std::string typed = kTyped;                        // the bulletin, typed before the command
  // When set, the shell runs in a forked child, which calls this first.
  std::function<void()> in_child = nullptr;
  // Further checks of the files, after the run.
  std::function<void()> check_after = nullptr;
};

void SaveAs(HookBackend& b, const std::string& name) {
  b.PushKey('5');
  b.PushText(name);
  b.PushKey(key::kF10);
}
void GenerateAs(HookBackend& b, const std::string& name) {
  b.PushKey('4');
  b.PushText(name);
  b.PushKey(key::kF10);
}
void LoadTyped(HookBackend& b, const std::string& name) {
  b.PushKey('2');
  for (int i = 0; i < 3; ++i) b.PushKey(key::kBackspace);  // the "*.*"
  b.PushText(name);
  b.PushKey(key::kEnter);
}

std::vector<FaultCase> Cases() {
  using Needs = FaultCase::Needs;
  const std::string old_bul = "=old bulletin\r\n";
  return {
      {"full disk: Save to a link to /dev/full",
       Needs::kAnyone,
       [] {
         fs::create_symlink("/dev/full", "NEWS.BUL");
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "NEWS"); },
       101,
       "Could not write NEWS.BUL",
       {{"NEWS.BUL", "-> /dev/full"}}},
      {"full disk: Generate with the .ASC a link to /dev/full: no .ANS",
       Needs::kAnyone,
       [] {
         fs::create_symlink("/dev/full", "NEWS.ASC");
         return std::string();
       },
       [](HookBackend& b) { GenerateAs(b, "NEWS"); },
       101,
       "Could not write NEWS.ASC",
       {{"NEWS.ASC", "-> /dev/full"}}},
      {"full disk: Save over a good file on a small tmpfs",
       Needs::kRoot,
       [] { return MountSmallDisk(); },
       [](HookBackend& b) { SaveAs(b, "d/NEWS"); },
       101,
       "Could not write d/NEWS.BUL",
       {{"d", "/"}, {"d/NEWS.BUL", "=old bulletin\r\n"}, {"d/FILL", "=" + std::string(8192, 'f')}},
       LongText()},
      {"full disk: Save over a file of two names, rewritten in place, fails before touching it",
       Needs::kRoot,
       [] {
         const std::string why_not = MountSmallDisk(12288);  // full
         if (why_not.empty()) fs::create_hard_link("d/NEWS.BUL", "d/LINK.BUL");
         return why_not;
       },
       [](HookBackend& b) { SaveAs(b, "d/NEWS"); },
       101,
       "Could not write d/NEWS.BUL",
       {{"d", "/"},
        {"d/NEWS.BUL", old_bul},
        {"d/LINK.BUL", old_bul},
        {"d/FILL", "=" + std::string(12288, 'f')}},
       LongText()},
      {"file-size limit: Save over a 6 KB file",
       Needs::kAnyone,
       [] {
         WriteBytes("NEWS.BUL", std::string(6000, 'o'));
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "NEWS"); },
       101,
       "Could not write NEWS.BUL",
       {{"NEWS.BUL", "=" + std::string(6000, 'o')}},
       LongText(),
       [] { LimitFileSize(2048); }},
      {"file-size limit: Save over a file of two names",
       Needs::kAnyone,
       [] {
         WriteBytes("NEWS.BUL", std::string(6000, 'o'));
         fs::create_hard_link("NEWS.BUL", "LINK.BUL");
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "NEWS"); },
       101,
       "Could not write NEWS.BUL",
       {{"NEWS.BUL", "=" + std::string(6000, 'o')}, {"LINK.BUL", "=" + std::string(6000, 'o')}},
       LongText(),
       [] { LimitFileSize(2048); }},
      {"FIFO without a reader: Save does not wait for one",
       Needs::kAnyone,
       [] {
         ::mkfifo("PIPE.BUL", 0644);
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "PIPE"); },
       5,
       "Could not create PIPE.BUL",
       {{"PIPE.BUL", "=fifo"}},
       kTyped,
       [] {}},
      {"FIFO without a reader: Generate does not wait for one, no .ANS",
       Needs::kAnyone,
       [] {
         ::mkfifo("PIPE.ASC", 0644);
         return std::string();
       },
       [](HookBackend& b) { GenerateAs(b, "PIPE"); },
       5,
       "Could not create PIPE.ASC",
       {{"PIPE.ASC", "=fifo"}},
       kTyped,
       [] {}},
      {"a file of two names: Save writes the new text under both",
       Needs::kAnyone,
       [old_bul] {
         WriteBytes("NEWS.BUL", old_bul.substr(1));
         fs::create_hard_link("NEWS.BUL", "LINK.BUL");
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "NEWS"); },
       std::nullopt,
       "",
       {{"NEWS.BUL", "=keep this text\r\n"}, {"LINK.BUL", "=keep this text\r\n"}},
       kTyped,
       nullptr,
       [] { EXPECT_TRUE(fs::equivalent("NEWS.BUL", "LINK.BUL")); }},
      {"a writable file in a directory that takes no new file: Save writes it in place",
       Needs::kNotRoot,
       [old_bul] {
         fs::create_directory("ro");
         WriteBytes("ro/NEWS.BUL", old_bul.substr(1));
         fs::permissions("ro/NEWS.BUL", fs::perms(0666));
         fs::permissions("ro", fs::perms(0555));
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "ro/NEWS"); },
       std::nullopt,
       "",
       {{"ro", "/"}, {"ro/NEWS.BUL", "=keep this text\r\n"}}},
      {"another's writable file in a sticky directory: Save writes it in place",
       Needs::kRoot,
       [old_bul] {
         fs::create_directory("t");
         fs::permissions("t", fs::perms(01777));
         WriteOwned("t/NEWS.BUL", old_bul.substr(1), kOwner, kOwner, 0666);
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "t/NEWS"); },
       std::nullopt,
       "",
       {{"t", "/"}, {"t/NEWS.BUL", "=keep this text\r\n"}},
       kTyped,
       [] { BecomeSaver({}); },
       OwnedAs("t/NEWS.BUL", kOwner, kOwner, 0666)},
      {"a group member saves another's file: owner, group and mode kept",
       Needs::kRoot,
       [old_bul] {
         WriteOwned("NEWS.BUL", old_bul.substr(1), kOwner, kOwner, 0660);
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "NEWS"); },
       std::nullopt,
       "",
       {{"NEWS.BUL", "=keep this text\r\n"}},
       kTyped,
       [] { BecomeSaver({kOwner}); },
       OwnedAs("NEWS.BUL", kOwner, kOwner, 0660)},
      {"the owner saves a file of another group of theirs: replaced, owner and group kept",
       Needs::kRoot,
       [old_bul] {
         WriteOwned("NEWS.BUL", old_bul.substr(1), kSaver, kOwner, 0640);
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "NEWS"); },
       std::nullopt,
       "",
       {{"NEWS.BUL", "=keep this text\r\n"}},
       kTyped,
       [] { BecomeSaver({kOwner}); },
       OwnedAs("NEWS.BUL", kSaver, kOwner, 0640)},
      {"root saves another user's file: owner and group kept",
       Needs::kRoot,
       [old_bul] {
         WriteOwned("NEWS.BUL", old_bul.substr(1), kOwner, kOwner, 0604);
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "NEWS"); },
       std::nullopt,
       "",
       {{"NEWS.BUL", "=keep this text\r\n"}},
       kTyped,
       nullptr,
       OwnedAs("NEWS.BUL", kOwner, kOwner, 0604)},
      {"read-only file: Save",
       Needs::kAnyone,
       [old_bul] {
         WriteBytes("NEWS.BUL", old_bul.substr(1));
         fs::permissions("NEWS.BUL", fs::perms(0444));
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "NEWS"); },
       5,
       "Could not create NEWS.BUL",
       {{"NEWS.BUL", old_bul}}},
      {"read-only directory: Save",
       Needs::kNotRoot,
       [] {
         fs::create_directory("ro");
         fs::permissions("ro", fs::perms(0555));
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "ro/NEWS"); },
       5,
       "Could not create ro/NEWS.BUL",
       {{"ro", "/"}}},
      {"read-only directory: Generate",
       Needs::kNotRoot,
       [] {
         fs::create_directory("ro");
         fs::permissions("ro", fs::perms(0555));
         return std::string();
       },
       [](HookBackend& b) { GenerateAs(b, "ro/NEWS"); },
       5,
       "Could not create ro/NEWS.ASC",
       {{"ro", "/"}}},
      {"missing directory: Save",
       Needs::kAnyone,
       [] { return std::string(); },
       [](HookBackend& b) { SaveAs(b, "gone/NEW"); },
       3,
       "Could not create gone/NEW.BUL",
       {}},
      {"missing directory: Generate",
       Needs::kAnyone,
       [] { return std::string(); },
       [](HookBackend& b) { GenerateAs(b, "gone/NEW"); },
       3,
       "Could not create gone/NEW.ASC",
       {}},
      {"a name that is a directory: Save",
       Needs::kAnyone,
       [] {
         fs::create_directory("NEWS.BUL");
         return std::string();
       },
       [](HookBackend& b) { SaveAs(b, "NEWS"); },
       5,
       "Could not create NEWS.BUL",
       {{"NEWS.BUL", "/"}}},
      {"a name that is a directory: Generate, no .ANS",
       Needs::kAnyone,
       [] {
         fs::create_directory("NEWS.ASC");
         return std::string();
       },
       [](HookBackend& b) { GenerateAs(b, "NEWS"); },
       5,
       "Could not create NEWS.ASC",
       {{"NEWS.ASC", "/"}}},
      {"a missing directory: Load of a name in it",
       Needs::kAnyone,
       [] { return std::string(); },
       [](HookBackend& b) { LoadTyped(b, "gone/OLD.BUL"); },
       3,
       "/gone/OLD.BUL",
       {}},
      {"a name that is a directory: Load opens it in the chooser, nothing read, no message",
       Needs::kAnyone,
       [] {
         fs::create_directory("OLD.BUL");
         WriteBytes("X.BUL", "x\r\n");
         return std::string();
       },
       [](HookBackend& b) {
         LoadTyped(b, "OLD.BUL");
         b.PushKey(key::kEsc);  // the chooser, now in OLD.BUL
       },
       std::nullopt,
       "",
       {{"OLD.BUL", "/"}, {"X.BUL", "=x\r\n"}}},
      {"a device that never ends: Load /dev/zero",
       Needs::kAnyone,
       [] { return std::string(); },
       [](HookBackend& b) { LoadTyped(b, "/dev/zero"); },
       5,
       "Could not open /dev/zero",
       {}},
      {"a FIFO without a writer: Load",
       Needs::kAnyone,
       [] {
         ::mkfifo("PIPE.BUL", 0644);
         return std::string();
       },
       [](HookBackend& b) { LoadTyped(b, "PIPE.BUL"); },
       5,
       "/PIPE.BUL",
       {{"PIPE.BUL", "=fifo"}}},
      {"an unreadable file: Load",
       Needs::kNotRoot,
       [] {
         WriteBytes("OLD.BUL", "secret\r\n");
         fs::permissions("OLD.BUL", fs::perms::none);
         return std::string();
       },
       [](HookBackend& b) { LoadTyped(b, "OLD.BUL"); },
       5,
       "/OLD.BUL",
       {{"OLD.BUL", "=secret\r\n"}}},
      {"a file removed between listing and loading: nothing loaded",
       Needs::kAnyone,
       [] {
         WriteBytes("OLD.BUL", "gone before read\r\n");
         return std::string();
       },
       [](HookBackend& b) {
         b.PushKey('2');
         b.PushKey(key::kTab);  // to the file list, OLD.BUL highlighted
         b.At(b.taken() + static_cast<int>(b.pending()), [] { fs::remove("OLD.BUL"); });
         b.PushKey(key::kEnter);
       },
       2,
       "/OLD.BUL",
       {}},
  };
}

class ShellFaultTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ShellFaultTest, ShowsTheErrorAndKeepsEverything) {
  const FaultCase c = Cases()[GetParam()];
  SCOPED_TRACE(c.name);
  if (c.needs == FaultCase::Needs::kRoot && !kRunAsRoot) GTEST_SKIP() << "needs root";
  if (c.needs == FaultCase::Needs::kNotRoot && kRunAsRoot) {
    GTEST_SKIP() << "root's rights hide this fault; the unprivileged run covers it";
  }
  TempDirCwd dir;
  // Gives back the rights a case took away, before the check reads the
  // files and before the directory goes.
  const auto give_back = [] {
    std::error_code ec;
    for (const char* name : {"ro", "t", "OLD.BUL"}) {
      fs::permissions(name, fs::perms::owner_all, fs::perm_options::add, ec);
    }
  };
  struct Unmount {
    ~Unmount() { ::umount2("d", MNT_DETACH); }
  } unmount;
  WriteBytes("Wrenslt.CFG", "Fault Test Board\r\n");
  const std::string why_not = c.setup();
  if (!why_not.empty()) GTEST_SKIP() << why_not;

  HookBackend backend;
  backend.RecordFrames(true);
  ui::Toolkit toolkit(backend);
  app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
  backend.PushKey('1');
  backend.PushText(c.typed);
  backend.PushKey(key::kF10);
  document::Bulletin before;
  backend.At(static_cast<int>(backend.pending()), [&] { before = state.bulletin; });
  c.command(backend);
  // The screen at the wait for the key that closes the error window, and at
  // the wait for the "q" that follows.
  ui::ScreenImage at_close;
  ui::ScreenImage at_quit;
  if (c.error) {
    backend.At(static_cast<int>(backend.pending()), [&] { at_close = toolkit.screen().Save(); });
    backend.PushKey(key::kSpace);
  }
  backend.At(static_cast<int>(backend.pending()), [&] { at_quit = toolkit.screen().Save(); });
  backend.PushKey('q');

  // The rescue goes to the current directory, or nowhere.
  state.rescue_places = {fs::current_path().string()};

  const auto run = [&] {
    // Unless the command saved the typed text, no file holds it: the quit
    // keeps it in RESCUE.BUL, which is checked and removed here, so that the
    // files checked below are the command's alone. Under a file-size limit
    // smaller than the text no file can keep it: the quit says so in a
    // window, and a second Q there quits all the same.
    // (The rescue file is about as long as the text typed.)
    rlimit size_limit{};
    ::getrlimit(RLIMIT_FSIZE, &size_limit);
    const bool fits = size_limit.rlim_cur == RLIM_INFINITY || size_limit.rlim_cur >= c.typed.size();
    if (!fits) backend.PushKey('q');
    const app::ShellOutcome outcome = app::RunShell(state);
    EXPECT_TRUE(outcome.farewell);
    EXPECT_FALSE(before.Line(1).empty());
    EXPECT_EQ(state.bulletin, before);
    bool saved = false;
    for (const auto& [name, bytes] : c.entries_after)
      saved = saved || bytes == "=" + app::RescueBytes(before);
    if (saved) {
      EXPECT_FALSE(outcome.rescue);
      EXPECT_EQ(outcome.exit_code, 0);
    } else if (!fits) {
      ASSERT_TRUE(outcome.rescue);
      EXPECT_EQ(outcome.rescue->path, "");
      EXPECT_EQ(outcome.exit_code, 1);
    } else {
      EXPECT_EQ(outcome.exit_code, 0);
      ASSERT_TRUE(outcome.rescue);
      // (RESCUE-XXXXXXXX.BUL where the case opened the directory to all.)
      const fs::path rescue = outcome.rescue->path;
      EXPECT_EQ(rescue.parent_path(), fs::current_path());
      EXPECT_EQ(rescue.filename().string().rfind("RESCUE", 0), 0u) << rescue;
      EXPECT_EQ(ReadBytes(rescue),
                app::RecoveryFileBytes(app::RescueBytes(before), fs::current_path().string()));
      fs::remove(rescue);
    }

    ASSERT_EQ(backend.pending(), 0u);
    const std::string menu = FrameText(at_quit);
    EXPECT_NE(menu.find("1   New Bulletin"), std::string::npos) << "menu back:\n" << menu;
    EXPECT_EQ(menu.find("Error"), std::string::npos) << menu;
    if (c.error) {
      const std::string window = FrameText(at_close);
      EXPECT_NE(window.find("Error " + std::to_string(*c.error) + ": "), std::string::npos)
          << window;
      EXPECT_NE(window.find(c.error_line), std::string::npos) << window;
    } else {
      for (const ui::ScreenImage& frame : backend.frames()) {
        EXPECT_EQ(FrameText(frame).find("Error"), std::string::npos) << FrameText(frame);
      }
    }
  };
  if (c.in_child) {
    // The child reports its failures on the output and in its exit status;
    // an alarm ends it should it wait for ever.
    fs::permissions(dir.path(), fs::perms(0777));
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(20);
      c.in_child();
      if (!::testing::Test::HasFailure()) run();
      std::fflush(stdout);
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "the shell died of signal " + std::to_string(WTERMSIG(status))
                                : "the shell's checks failed");
  } else {
    run();
  }

  give_back();
  std::map<std::string, std::string> expected = c.entries_after;
  expected["Wrenslt.CFG"] = "=Fault Test Board\r\n";
  EXPECT_EQ(Entries(dir.path()), expected);
  if (c.check_after) c.check_after();
}

INSTANTIATE_TEST_SUITE_P(Table, ShellFaultTest, ::testing::Range<std::size_t>(0, Cases().size()));

// As root, the whole table once more in a child process that has dropped
// to the user nobody, where read-only directories and unreadable files
// refuse as they do for an operator.
TEST(ShellFaultUnprivilegedTest, TheTableHoldsForAnOrdinaryUserToo) {
  if (!kRunAsRoot) GTEST_SKIP() << "already unprivileged: the table ran as this user";
  constexpr uid_t kNobody = 65534;
  // The child's report goes to a file, shown here only when it failed: its
  // lines about skipped cases must not read as this test's own.
  std::FILE* report = std::tmpfile();
  ASSERT_NE(report, nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::dup2(::fileno(report), 1) < 0 || ::dup2(::fileno(report), 2) < 0 ||
        ::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
        ::chdir("/") != 0) {
      ::_exit(99);
    }
    const char* argv[] = {"test_app", "--gtest_filter=Table/ShellFaultTest.*", nullptr};
    ::execv("/proc/self/exe", const_cast<char* const*>(argv));
    ::_exit(98);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::string output;
  std::rewind(report);
  for (int c = std::fgetc(report); c != EOF; c = std::fgetc(report)) output += static_cast<char>(c);
  std::fclose(report);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "98: exec failed, 99: could not drop root\n" << output;
  EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
}

}  // namespace
