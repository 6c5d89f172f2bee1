#include "os/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace os {
namespace {

using test_support::ScratchDir;

TEST(DosErrorFromErrnoTest, MapsTheSystemsErrors) {
  ScratchDir dir;
  struct Case {
    int err;
    FileOp op;
    std::string path;
    int expected;
  };
  const std::vector<Case> cases = {
      {ENOENT, FileOp::kOpen, dir / "NEWS.BUL", 2},
      {ENOENT, FileOp::kCreate, dir / "missing/NEWS.BUL", 3},
      {ENOTDIR, FileOp::kCreate, "x", 3},
      {EMFILE, FileOp::kOpen, "x", 4},
      {EACCES, FileOp::kCreate, "x", 5},
      {EPERM, FileOp::kCreate, "x", 5},
      {EROFS, FileOp::kCreate, "x", 5},
      {EISDIR, FileOp::kCreate, "x", 5},
      {EBADF, FileOp::kWrite, "x", 6},
      {EIO, FileOp::kRead, "x", 100},
      {ENOSPC, FileOp::kWrite, "x", 101},
      {EDQUOT, FileOp::kClose, "x", 101},
      {EFBIG, FileOp::kWrite, "x", 101},
      {ENXIO, FileOp::kCreate, "x", 5},
      {EIO, FileOp::kClose, "x", 101},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosErrorFromErrno(c.err, c.op, c.path), c.expected)
        << std::strerror(c.err) << " on " << FileOpName(c.op) << " of " << c.path;
  }
}

}  // namespace
}  // namespace os
