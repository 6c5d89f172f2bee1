// Inputs far beyond what a bulletin holds, through the whole shell: a file
// of a gibibyte without a line end is loaded in constant memory and only the
// 100 lines of its start that fit land.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/recovery.h"
#include "app/shell.h"
#include "support/frame.h"
#include "support/hook_backend.h"
#include "support/scratch_dir.h"
#include "support/scripted_backend.h"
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

  test_support::ScriptedBackend backend;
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
  EXPECT_EQ(
      test_support::ReadBytes("RESCUE.BUL"),
      app::RecoveryFileBytes("one\r\n\r\nthree\r\n", std::filesystem::current_path().string()));
  EXPECT_LT(grown, 16 * 1024) << "peak memory grew by " << grown << " KiB";
}

#if !defined(__SANITIZE_ADDRESS__)
// The address space this process uses now, in bytes.
std::size_t AddressSpaceBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (statm != nullptr) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

#endif

// The chooser on a directory too large for the memory the process may have:
// an error window, and the program goes on with the bulletin.
TEST(LargeInputTest, AChooserOutOfMemoryShowsAnErrorAndGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  test_support::TempDirCwd dir;
  test_support::WriteBytes("Wrenslt.CFG", "Big Directory Board\r\n");
  ::mkdir("many", 0755);
  const std::string stem(100, 'n');
  for (int i = 0; i < 40000; ++i) {
    const int fd =
        ::open(("many/" + stem + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(60);
    test_support::HookBackend backend;
    backend.RecordFrames(true);
    ui::Toolkit toolkit(backend);
    app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
    backend.PushKey('1');
    backend.PushText("kept");
    backend.PushKey(key::kF10);
    backend.PushKey('2');
    for (int i = 0; i < 3; ++i) backend.PushKey(key::kBackspace);  // the "*.*"
    backend.PushText("many/*");
    backend.PushKey(key::kEnter);
    std::string window;
    backend.At(static_cast<int>(backend.pending()),
               [&] { window = test_support::FrameText(toolkit.screen().Save()); });
    backend.PushKey(key::kSpace);  // closes the window
    backend.PushKey(key::kEsc);
    state.rescue_places = {dir.path().string()};
    // The names take some 5 MB; 2 MB more than now is far too little.
    const rlim_t limit = AddressSpaceBytes() + 2 * 1024 * 1024;
    const rlimit as{limit, limit};
    if (::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(77);
    const app::ShellOutcome outcome = app::RunShell(state);
    const bool shown = window.find("Not enough memory") != std::string::npos;
    ::_exit(!shown ? 10 : state.bulletin.Line(1) != "kept" ? 11 : outcome.exit_code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot limit the address space";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no error window; 11: the bulletin lost";
  EXPECT_TRUE(std::filesystem::exists("RESCUE.BUL"));
#endif
}

}  // namespace
