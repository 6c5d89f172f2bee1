#include "os/durable_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Each replacement is whole under the name, private, and leaves nothing
// beside it; the name is held while the copy lives, free once it is gone,
// and can then be taken over by one instance only.
TEST(DurableCopyTest, ReplacesWholeHoldsTheNameAndIsTakenOverOnlyWhenFree) {
  ScratchDir dir;
  const std::string path = dir / "COPY";
  {
    DurableCopy copy(dir.path(), "COPY");
    EXPECT_FALSE(HeldByAnInstance(path));  // nothing written yet
    ASSERT_EQ(copy.Replace("first"), 0);
    ASSERT_EQ(copy.Replace("second, longer"), 0);
    EXPECT_EQ(ReadBytes(path), "second, longer");
    EXPECT_EQ(ModeBits(path), 0600u);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"COPY"});
    EXPECT_TRUE(HeldByAnInstance(path));
    EXPECT_FALSE(DurableCopy::Adopt(dir.path(), "COPY").has_value());
  }
  // Its instance gone, the file stays and is free.
  EXPECT_EQ(ReadBytes(path), "second, longer");
  EXPECT_FALSE(HeldByAnInstance(path));
  std::optional<DurableCopy> adopted = DurableCopy::Adopt(dir.path(), "COPY");
  ASSERT_TRUE(adopted.has_value());
  EXPECT_TRUE(HeldByAnInstance(path));
  EXPECT_FALSE(DurableCopy::Adopt(dir.path(), "COPY").has_value());
  ASSERT_EQ(adopted->Replace(""), 0);
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_TRUE(HeldByAnInstance(path));
  adopted->Remove();
  EXPECT_TRUE(dir.Names().empty());
  // Nothing to take over where there is no file, or only a link.
  EXPECT_FALSE(DurableCopy::Adopt(dir.path(), "COPY").has_value());
  WriteBytes(dir / "target", "x");
  ASSERT_EQ(::symlink((dir / "target").c_str(), path.c_str()), 0);
  EXPECT_FALSE(DurableCopy::Adopt(dir.path(), "COPY").has_value());
}

// A process killed with SIGKILL leaves its copy whole and its lock free.
TEST(DurableCopyTest, AKilledInstanceLeavesItsCopyWholeAndFree) {
  ScratchDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(10);
    DurableCopy copy(dir.path(), "COPY");
    const bool ok = copy.Replace("kept") == 0;
    (void)!::write(ready[1], ok ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(answer, 'y');
  EXPECT_TRUE(HeldByAnInstance(dir / "COPY"));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(HeldByAnInstance(dir / "COPY"));
  EXPECT_EQ(ReadBytes(dir / "COPY"), "kept");
}

// A replacement that cannot be written keeps the earlier bytes.
TEST(DurableCopyTest, AFailedReplacementKeepsTheEarlierBytes) {
  ScratchDir dir;
  DurableCopy copy(dir.path(), "COPY");
  ASSERT_EQ(copy.Replace("earlier"), 0);
  // The temporary name is taken by a directory, which is no file to remove.
  ASSERT_EQ(::mkdir((dir / DurableCopyTemporaryName("COPY")).c_str(), 0700), 0);
  EXPECT_NE(copy.Replace("later"), 0);
  EXPECT_EQ(ReadBytes(dir / "COPY"), "earlier");
  EXPECT_TRUE(HeldByAnInstance(dir / "COPY"));
}

}  // namespace
}  // namespace os
