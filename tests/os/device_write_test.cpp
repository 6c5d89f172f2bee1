#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "os/ending_signal.h"
#include "os/output_file.h"
#include "support/file_testing.h"
#include "support/scratch_dir.h"

namespace os {
namespace {

using test_support::ErrorOf;
using test_support::InChild;
using test_support::IsSymlink;
using test_support::ScratchDir;
using test_support::WriteWhole;

TEST(OutputFileTest, ALinkToAFullDeviceFailsWith101AndStaysALink) {
  struct stat device {};
  if (::stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode)) {
    GTEST_SKIP() << "no /dev/full on this system";
  }
  ScratchDir dir;
  const std::string name = dir / "NEWS.ANS";
  ASSERT_EQ(::symlink("/dev/full", name.c_str()), 0);

  EXPECT_EQ(ErrorOf([&] { WriteWhole(name, "bytes"); }), 101);

  EXPECT_TRUE(IsSymlink(name));
  EXPECT_EQ(std::filesystem::read_symlink(name), "/dev/full");
  struct stat after {};
  ASSERT_EQ(::stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, device.st_rdev);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ANS"});
}

TEST(OutputFileTest, AFifoIsWrittenInPlace) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ASC";
  ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
  const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  WriteWhole(name, "through the pipe");

  char buf[64] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 16);
  EXPECT_EQ(std::string(buf), "through the pipe");
  ::close(reader);
  struct stat st {};
  ASSERT_EQ(::lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ASC"});
}

TEST(OutputFileTest, AFifoWhoseReaderLeftFailsWith101AndTheProgramGoesOn) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ANS";
  ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
  // SIGPIPE would end the child; the write is to fail instead, and the
  // signal not to be left pending.
  EXPECT_EQ(InChild([&] {
              const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
              if (reader < 0) return 99;
              OutputFile file = OutputFile::Create(name);
              ::close(reader);
              file.Write("nobody reads this");
              const int code = ErrorOf([&] { file.Close(); });
              sigset_t pending;
              sigemptyset(&pending);
              ::sigpending(&pending);
              return sigismember(&pending, SIGPIPE) ? 98 : code;
            }),
            101);
}

TEST(OutputFileTest, AWriteToAFifoThatIsNeverReadEndsWhenTheProgramIsAskedToStop) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ANS";
  ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
  const int result = InChild([&] {
    // A reader that never reads, and a pipe already full.
    const int reader = ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0) return 99;
    const std::string fill(4096, 'f');
    while (::write(reader, fill.data(), fill.size()) > 0) {
    }
    struct sigaction action {};
    action.sa_handler = [](int) { NoteEndingSignal(); };
    ::sigaction(SIGUSR1, &action, nullptr);
    OutputFile file = OutputFile::Create(name);
    file.Write(std::string(70000, 'n'));
    // Asked once the write waits for the reader; a write that did not end
    // would run into the child's alarm.
    const std::string writer = "/proc/self/task/" + std::to_string(::gettid()) + "/syscall";
    std::thread asker([&writer] {
      for (;;) {
        std::ifstream call(writer);
        std::string number;
        if (call >> number && number == "7") break;  // poll(2), waiting to write
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ::kill(::getpid(), SIGUSR1);
    });
    const int code = ErrorOf([&] { file.Close(); });
    asker.join();
    return code;
  });
  EXPECT_EQ(result, 101);
}

}  // namespace
}  // namespace os
