#include "app/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "editor/labels.h"
#include "generator/ansi_writer.h"
#include "generator/ascii_writer.h"
#include "support/scratch_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

const os::Clock kClock = [] { return os::CalendarDate{2026, 12, 22}; };

using test_support::ReadBytes;
using test_support::WriteBytes;

// Each test runs in a fresh empty directory that is also the current one,
// since the configuration file is looked for there.
class CommandLineTest : public ::testing::Test {
 protected:
  struct Result {
    int code;
    std::string out;
    std::string err;
  };
  Result Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunCommandLine(args, out, err, kClock);
    return {code, out.str(), err.str()};
  }
  bool DirectoryIsEmpty() const { return fs::is_empty(dir_.path()); }

  test_support::TempDirCwd dir_;
};

TEST_F(CommandLineTest, InformationAndMisuseTouchNoFile) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
  };
  const std::string usage = UsageText();
  const Case cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"--version"}, 0, "Wren-Slate v1.00.g\n", ""},
      {{"--bogus"}, 2, "", usage},
      {{"NEWS.BUL"}, 2, "", usage},
      {{"--help", "--version"}, 2, "", usage},
      {{"--version", "extra"}, 2, "", usage},
      {{"--generate"}, 2, "", usage},
      {{"--clear-screen"}, 2, "", usage},
      {{"--generate", "A.BUL", "--generate", "B.BUL"}, 2, "", usage},
      {{"--generate", "A.BUL", "--clear-screen", "--clear-screen"}, 2, "", usage},
      {{"--generate", "A.BUL", "stray"}, 2, "", usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(DirectoryIsEmpty());
  }
  EXPECT_NE(usage.find("--generate NAME.BUL [--clear-screen]"), std::string::npos);
}

TEST(GenerateBaseNameTest, DropsTheLastComponentsExtensionOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"NEWS.BUL", "NEWS"},
      {"news.bul", "news"},
      {"boards/main/TODAY.BUL", "boards/main/TODAY"},
      {"/srv/bbs/text/NEWS.txt", "/srv/bbs/text/NEWS"},
      {"old.news.BUL", "old.news"},
      {"NEWS", "NEWS"},
      {"bulletins.d/NEWS", "bulletins.d/NEWS"},
      {".BUL", ".BUL"},
      {"dir/.hidden", "dir/.hidden"},
      {"./NEWS.BUL", "./NEWS"},
  };
  for (const auto& [argument, base] : cases)
    EXPECT_EQ(GenerateBaseName(argument), base) << argument;
}

TEST_F(CommandLineTest, GenerateWritesWhatTheWritersWriteBesideTheBulletin) {
  WriteBytes("Wrenslt.CFG", "Harbour Lights BBS\r\nsecond line is ignored\r\n");
  fs::create_directory("boards");
  // A line longer than 61 is cut as Load cuts it; the empty line is kept.
  WriteBytes("boards/TODAY.BUL", "Welcome back, callers!\r\n\r\n" + std::string(70, 'x') +
                                     "\r\nThe file area is open again.\r\n");
  document::Bulletin expected;
  expected.Line(1) = "Welcome back, callers!";
  expected.Line(3) = std::string(61, 'x');
  expected.Line(4) = "The file area is open again.";
  const std::string ascii_title =
      editor::TitleLabel(editor::LabelStyle::kAscii, "Harbour Lights BBS");
  const std::string ascii_date = editor::DateLabel(editor::LabelStyle::kAscii, kClock);
  const std::string ansi_title =
      editor::TitleLabel(editor::LabelStyle::kAnsi, "Harbour Lights BBS");
  const std::string ansi_date = editor::DateLabel(editor::LabelStyle::kAnsi, kClock);

  for (const bool clear_screen : {false, true}) {
    SCOPED_TRACE(clear_screen ? "with --clear-screen" : "without --clear-screen");
    std::vector<std::string> args = {"--generate", "boards/TODAY.BUL"};
    if (clear_screen) args.insert(args.begin(), "--clear-screen");
    const Result r = Run(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadBytes("boards/TODAY.ASC"),
              generator::AsciiBulletinBytes(expected, ascii_title, ascii_date));
    const std::string ansi = ReadBytes("boards/TODAY.ANS");
    EXPECT_EQ(ansi, generator::AnsiBulletinBytes(expected, clear_screen, ansi_title, ansi_date));
    EXPECT_EQ(ansi.rfind("\x1b[2J", 0) == 0, clear_screen);
  }
  EXPECT_FALSE(fs::exists("TODAY.ASC"));
}

TEST_F(CommandLineTest, GenerateWithoutConfigurationCreatesItAndUsesAnEmptyName) {
  WriteBytes("NEWS", "Hello\r\n");
  EXPECT_EQ(Run({"--generate", "NEWS"}).code, 0);
  EXPECT_EQ(ReadBytes("Wrenslt.CFG"), "The Lantern Hollow Board\r\n");
  document::Bulletin expected;
  expected.Line(1) = "Hello";
  EXPECT_EQ(ReadBytes("NEWS.ASC"), generator::AsciiBulletinBytes(
                                       expected, editor::TitleLabel(editor::LabelStyle::kAscii, ""),
                                       editor::DateLabel(editor::LabelStyle::kAscii, kClock)));
  EXPECT_TRUE(fs::exists("NEWS.ANS"));
}

TEST_F(CommandLineTest, FileErrorsReportTheRuntimeErrorAndExitWithItsNumber) {
  WriteBytes("Wrenslt.CFG", "Board\r\n");
  {
    const Result r = Run({"--generate", "MISSING.BUL"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Runtime error 2 at 0001:0020.\nFile not found (open): MISSING.BUL\n");
    EXPECT_FALSE(fs::exists("MISSING.ASC"));
    EXPECT_FALSE(fs::exists("MISSING.ANS"));
  }
  {
    // NEWS.ASC cannot be created: the ANSI file is then not written either.
    WriteBytes("NEWS.BUL", "Hello\r\n");
    fs::create_directory("NEWS.ASC");
    const Result r = Run({"--generate", "NEWS.BUL"});
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.err.rfind("Runtime error 5 at ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("NEWS.ASC"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("NEWS.ANS"));
  }
  {
    // The configuration is read first, as at start-up.
    fs::remove("Wrenslt.CFG");
    fs::create_directory("Wrenslt.CFG");
    const Result r = Run({"--generate", "NEWS.BUL"});
    EXPECT_EQ(r.code, 5);
    EXPECT_NE(r.err.find("Wrenslt.CFG"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace app
