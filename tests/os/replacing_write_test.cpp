#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/file_testing.h"
#include "support/scratch_dir.h"

namespace os {
namespace {

using test_support::ErrorOf;
using test_support::ModeBits;
using test_support::ReadBytes;
using test_support::ScratchDir;
using test_support::SmallDisk;
using test_support::WriteBytes;
using test_support::WriteWhole;

TEST(OutputFileTest, ReplacesAFileWholeAndKeepsItsPermissionBits) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ASC";
  WriteBytes(name, std::string(3000, 'o'));
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);

  WriteWhole(name, "new");
  EXPECT_EQ(ReadBytes(name), "new");
  EXPECT_EQ(ModeBits(name), 0640u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ASC"});
}

TEST(OutputFileTest, TheLongestNameAFileMayHaveIsWrittenAndReplaced) {
  ScratchDir dir;
  const std::string name = dir / (std::string(251, 'N') + ".BUL");  // 255 bytes
  WriteWhole(name, "first");
  WriteWhole(name, "second");
  EXPECT_EQ(ReadBytes(name), "second");
  EXPECT_EQ(dir.Names().size(), 1u);
}

TEST(OutputFileTest, AnAclAndExtendedAttributesAreKept) {
  ScratchDir dir;
  const std::string name = dir / "NEWS.ANS";
  WriteBytes(name, "old");
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  if (::setxattr(name.c_str(), "user.board", "night owl", 9, 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
  }
  const std::string quoted = "'" + name + "'";
  if (std::system(("setfacl -m u:daemon:rw " + quoted + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "setfacl cannot set an ACL here";
  }
  const auto acl = [&] {
    std::string text;
    if (std::FILE* p = ::popen(("getfacl -cp " + quoted).c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p) != nullptr) text += buf;
      ::pclose(p);
    }
    return text;
  };
  const std::string acl_before = acl();
  const unsigned mode_before = ModeBits(name);
  ASSERT_NE(acl_before.find("user:daemon:rw-"), std::string::npos) << acl_before;

  WriteWhole(name, "new");
  EXPECT_EQ(ReadBytes(name), "new");
  EXPECT_EQ(acl(), acl_before);
  EXPECT_EQ(ModeBits(name), mode_before);
  char value[32] = {};
  EXPECT_EQ(::getxattr(name.c_str(), "user.board", value, sizeof value), 9);
  EXPECT_STREQ(value, "night owl");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.ANS"});
}

TEST(OutputFileTest, AFullDiskFailsWith101AndKeepsTheEarlierFile) {
  SmallDisk disk;
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  const std::string name = disk.dir() / "NEWS.ASC";
  const std::string earlier(5000, 'e');
  WriteWhole(name, earlier);

  EXPECT_EQ(ErrorOf([&] { WriteWhole(name, std::string(64 * 1024, 'n')); }), 101);
  EXPECT_EQ(ReadBytes(name), earlier);
  EXPECT_EQ(disk.dir().Names(), std::vector<std::string>{"NEWS.ASC"});
}

}  // namespace
}  // namespace os
