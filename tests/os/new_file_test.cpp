#include "os/new_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace os {
namespace {

using test_support::ModeBits;
using test_support::ReadBytes;
using test_support::ScratchDir;
using test_support::WriteBytes;

// A name that is taken, by a file or by a link to nothing, is left as it
// was: the file is never written through the link.
TEST(WriteNewFileTest, CreatesOnlyUnderANameNothingHas) {
  ScratchDir dir;
  WriteBytes(dir / "OLD.BUL", "old");
  ASSERT_EQ(::symlink((dir / "PLANTED").c_str(), (dir / "LINK.BUL").c_str()), 0);

  NewFileOutcome outcome = WriteNewFile(dir / "NEW.BUL", "new\r\n", 0600);
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(ReadBytes(dir / "NEW.BUL"), "new\r\n");
  EXPECT_EQ(ModeBits(dir / "NEW.BUL"), 0600u);

  for (const char* taken : {"OLD.BUL", "LINK.BUL"}) {
    outcome = WriteNewFile(dir / taken, "new", 0666);
    EXPECT_EQ(outcome.error, EEXIST) << taken;
    EXPECT_EQ(outcome.step, FileOp::kCreate) << taken;
  }
  EXPECT_EQ(ReadBytes(dir / "OLD.BUL"), "old");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"LINK.BUL", "NEW.BUL", "OLD.BUL"}));

  outcome = WriteNewFile(dir / "missing/NEW.BUL", "new", 0666);
  EXPECT_EQ(outcome.error, ENOENT);
  EXPECT_EQ(outcome.step, FileOp::kCreate);
}

// A write that the file system stops half-way (here a file-size limit, in a
// child of its own) leaves no file behind.
TEST(WriteNewFileTest, AFailedWriteRemovesTheFileItCreated) {
  ScratchDir dir;
  const std::string name = dir / "NEW.BUL";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(60);  // a hang ends as SIGALRM, far past any real wait
    const rlimit limit{10, 10};
    ::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    const NewFileOutcome outcome = WriteNewFile(name, std::string(100, 'x'), 0666);
    ::_exit(outcome.error == EFBIG && outcome.step == FileOp::kWrite ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace os
