// File faults end to end through the shell on a scripted screen: Save and
// Generate through their dialog, Load through the chooser. Each shows its
// error number and message in the error window, leaves the bulletin and
// every earlier file as they were, writes no half file, and brings the menu
// back. Run as root, the table runs again as an unprivileged user, for the
// faults that root's rights would hide.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "document/bulletin.h"
#include "support/frame.h"
#include "support/scratch_dir.h"
#include "terminal/scripted_backend.h"
#include "ui/keys.h"

namespace {

namespace fs = std::filesystem;
namespace key = ui::key;
using test_support::ReadBytes;
using test_support::TempDirCwd;
using test_support::WriteBytes;

const bool kRunAsRoot = ::geteuid() == 0;

// Runs a hook when the shell waits for the event of a given index.
class HookBackend : public terminal::ScriptedBackend {
 public:
  void At(int index, std::function<void()> hook) { hooks_[index] = std::move(hook); }
  ui::Event NextEvent() override {
    if (const auto it = hooks_.find(taken_); it != hooks_.end()) it->second();
    ++taken_;
    return ScriptedBackend::NextEvent();
  }
  int taken() const { return taken_; }

 private:
  std::map<int, std::function<void()>> hooks_;
  int taken_ = 0;
};

std::string FrameText(const ui::ScreenImage& frame) {
  std::string text;
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    text += test_support::TextAt(frame, 1, row, ui::kScreenCols);
    text += '\n';
  }
  return text;
}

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

// A tmpfs of four pages mounted on "d", filled but for one page.
std::string MountSmallDisk() {
  if (!kRunAsRoot) return "mounting a tmpfs needs root";
  fs::create_directory("d");
  if (::mount("tmpfs", "d", "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0755") != 0) {
    return std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
  }
  WriteBytes("d/NEWS.BUL", "old bulletin\r\n");
  WriteBytes("d/FILL", std::string(8192, 'f'));
  return "";
}

constexpr const char* kTyped = "keep this text";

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
       MountSmallDisk,
       [](HookBackend& b) { SaveAs(b, "d/NEWS"); },
       101,
       "Could not write d/NEWS.BUL",
       {{"d", "/"}, {"d/NEWS.BUL", "=old bulletin\r\n"}, {"d/FILL", "=" + std::string(8192, 'f')}},
       [] {
         std::string text;  // about 80 lines of 61: two pages of file
         for (int i = 0; i < 500; ++i) text += "abcdefghi ";
         return text;
       }()},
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
      {"a missing directory: Load of a name of nothing reads nothing, no message",
       Needs::kAnyone,
       [] { return std::string(); },
       [](HookBackend& b) { LoadTyped(b, "gone/OLD.BUL"); },
       std::nullopt,
       "",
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
       "Could not open PIPE.BUL",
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
       "Could not open OLD.BUL",
       {{"OLD.BUL", "=secret\r\n"}}},
      {"a file removed between listing and loading: nothing loaded, no message",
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
       std::nullopt,
       "",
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
    for (const char* name : {"ro", "OLD.BUL"}) {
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

  const app::ShellOutcome outcome = app::RunShell(state);
  EXPECT_TRUE(outcome.farewell);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_FALSE(before.Line(1).empty());
  EXPECT_EQ(state.bulletin, before);

  ASSERT_EQ(backend.pending(), 0u);
  const std::string menu = FrameText(at_quit);
  EXPECT_NE(menu.find("1   New Bulletin"), std::string::npos) << "menu back:\n" << menu;
  EXPECT_EQ(menu.find("Error"), std::string::npos) << menu;
  if (c.error) {
    const std::string window = FrameText(at_close);
    EXPECT_NE(window.find("Error " + std::to_string(*c.error) + ": "), std::string::npos) << window;
    EXPECT_NE(window.find(c.error_line), std::string::npos) << window;
  } else {
    for (const ui::ScreenImage& frame : backend.frames()) {
      EXPECT_EQ(FrameText(frame).find("Error"), std::string::npos) << FrameText(frame);
    }
  }

  give_back();
  std::map<std::string, std::string> expected = c.entries_after;
  expected["Wrenslt.CFG"] = "=Fault Test Board\r\n";
  EXPECT_EQ(Entries(dir.path()), expected);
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
