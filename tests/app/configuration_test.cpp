#include "app/configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "os/file_error.h"
#include "os/file_status.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDirCwd;
using test_support::WriteBytes;

TEST(ConfigurationTest, MissingFileIsCreatedWithTheNameThatThisRunUses) {
  TempDirCwd dir;
  std::string name;
  app::ReadConfiguration(name);
  EXPECT_EQ(name, "The Lantern Hollow Board");
  EXPECT_EQ(ReadBytes("Wrenslt.CFG"), "The Lantern Hollow Board\r\n");
  // The next start reads it.
  name.clear();
  app::ReadConfiguration(name);
  EXPECT_EQ(name, "The Lantern Hollow Board");
}

std::string Repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(ConfigurationTest, FirstLineRules) {
  const struct {
    const char* what;
    std::string bytes;
    std::string name;
    std::uint64_t replaced = 0;
  } cases[] = {
      {"first line only", "Board One\r\nsecond\r\n", "Board One"},
      {"empty file", "", ""},
      {"no line end", "Just a name", "Just a name"},
      {"written by echo: LF ends the name", "My Board\n", "My Board"},
      {"LF before CR", "one\ntwo\r\nthree", "one"},
      {"CR alone", "one\rtwo\r", "one"},
      {"an empty first line ended by LF", "\nsecond\n", ""},
      {"blanks kept", "  Spaced Out  \r\n", "  Spaced Out  "},
      {"0x1A ends the name", "Short\x1aTail\r\n", "Short"},
      {"300 characters keep 255", std::string(300, 'x') + "\r\n", std::string(255, 'x')},
      {"high bytes kept", "\xB0\xB1\xDB Board\r\n", "\xB0\xB1\xDB Board"},
      {"UTF-8 as code page 437",
       "Caf\xC3\xA9 \xC3\x91"
       "and\xC3\xBA BBS\n",
       "Caf\x82 \xA5"
       "and\xA3 BBS"},
      {"UTF-8 that code page 437 lacks", "\xE2\x82\xAC Board \xE2\x99\xAA\n", "? Board ?", 2},
      {"255 characters of UTF-8", Repeat("\xC3\xA9", 300) + "\xE2\x82\xAC",
       std::string(255, '\x82')},
      {"a later line decides the encoding too", "\xC3\xA9\r\n\xFF", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    TempDirCwd dir;
    WriteBytes("Wrenslt.CFG", c.bytes);
    std::string name = "stale";
    EXPECT_EQ(app::ReadConfiguration(name), c.replaced) << c.what;
    EXPECT_EQ(name, c.name) << c.what;
    EXPECT_EQ(ReadBytes("Wrenslt.CFG"), c.bytes) << c.what << ": the file is never written";
  }
}

TEST(ConfigurationTest, AnySpellingOfTheNameIsFound) {
  TempDirCwd dir;
  WriteBytes("WRENSLT.cfg", "Upper Board\r\n");
  std::string name;
  app::ReadConfiguration(name);
  EXPECT_EQ(name, "Upper Board");
  EXPECT_FALSE(os::FileExists("Wrenslt.CFG") && ReadBytes("Wrenslt.CFG") != "Upper Board\r\n");
}

TEST(ConfigurationTest, OneMebibyteLineKeeps255Characters) {
  TempDirCwd dir;
  WriteBytes("Wrenslt.CFG", std::string(1 << 20, 'b'));
  std::string name;
  app::ReadConfiguration(name);
  EXPECT_EQ(name, std::string(255, 'b'));
}

TEST(ConfigurationTest, DirectoryOfThatNameIsAccessDenied) {
  TempDirCwd dir;
  ASSERT_EQ(::mkdir("Wrenslt.CFG", 0755), 0);
  std::string name;
  try {
    app::ReadConfiguration(name);
    FAIL() << "expected a file error";
  } catch (const os::FileError& e) {
    EXPECT_EQ(e.code(), 5);
    EXPECT_EQ(os::RuntimeErrorLine(e).rfind("Runtime error 5 at ", 0), 0u);
  }
}

TEST(ConfigurationTest, ReadOnlyFileIsReadNormally) {
  TempDirCwd dir;
  WriteBytes("Wrenslt.CFG", "Locked Board\r\n");
  ASSERT_EQ(::chmod("Wrenslt.CFG", 0444), 0);
  std::string name;
  app::ReadConfiguration(name);
  EXPECT_EQ(name, "Locked Board");
}

// A dangling link of that name, as another user could plant in a shared
// directory: the file it names is not created.
TEST(ConfigurationTest, ADanglingLinkIsNotFollowedToCreateAFile) {
  TempDirCwd dir;
  ASSERT_EQ(::symlink("planted", "Wrenslt.CFG"), 0);
  std::string name;
  try {
    app::ReadConfiguration(name);
    FAIL() << "expected a file error";
  } catch (const os::FileError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  EXPECT_FALSE(std::filesystem::exists("planted"));
}

}  // namespace
