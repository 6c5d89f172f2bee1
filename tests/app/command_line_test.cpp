#include "app/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell.h"
#include "document/bulletin_file.h"
#include "document/labels.h"
#include "editor/wrap_rules.h"
#include "generator/ansi_writer.h"
#include "generator/ascii_writer.h"
#include "generator/rows.h"
#include "support/scratch_dir.h"
#include "support/scripted_backend.h"
#include "ui/keys.h"

namespace app {
namespace {

namespace fs = std::filesystem;

const os::Clock kClock = [] { return os::CalendarDate{2026, 12, 22}; };

using test_support::ReadBytes;
using test_support::WriteBytes;

// A C stream whose text is kept in memory.
struct MemoryStream {
  MemoryStream() : stream(open_memstream(&buffer, &size)) {}
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  ~MemoryStream() {
    std::fclose(stream);
    std::free(buffer);
  }
  std::string Text() {
    std::fflush(stream);
    return std::string(buffer, size);
  }

  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream;
};

// Each test runs in a fresh empty directory that is also the current one,
// since the configuration file is looked for there.
class CommandLineTest : public ::testing::Test {
 protected:
  struct Result {
    std::optional<int> code;  // nothing: the interactive program runs
    std::string out;
    std::string err;
    std::string edit_file = {};  // the bulletin it opens
  };
  Result Run(const std::vector<std::string>& args) {
    MemoryStream out, err;
    std::string edit_file;
    const std::optional<int> code =
        RunCommandLine(args, out.stream, err.stream, kClock, {}, &edit_file);
    return {code, out.Text(), err.Text(), edit_file};
  }
  bool DirectoryIsEmpty() const { return fs::is_empty(dir_.path()); }

  test_support::TempDirCwd dir_;
};

std::string Misuse(const std::string& what) {
  return "wren-slate: " + what + "\nTry 'wren-slate --help' for more information.\n";
}

TEST_F(CommandLineTest, InformationAndMisuseTouchNoFile) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int> code;
    std::string out;
    std::string err;
    std::string edit_file = {};
  };
  const std::string usage = UsageText();
  const std::string version = "Wren-Slate v1.00.g\n";
  const Case cases[] = {
      {{}, std::nullopt, "", ""},
      {{"--"}, std::nullopt, "", ""},
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--he"}, 0, usage, ""},  // a long option's unique beginning
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      // The first of --help and --version answers; later arguments are not read.
      {{"--help", "--version"}, 0, usage, ""},
      {{"--version", "--bogus"}, 0, version, ""},
      {{"-g", "NEWS.BUL", "--help"}, 0, usage, ""},
      {{"--x"}, 2, "", Misuse("unrecognized option '--x'")},
      {{"--bogus=1", "--help"}, 2, "", Misuse("unrecognized option '--bogus=1'")},
      {{"-x"}, 2, "", Misuse("invalid option -- 'x'")},
      {{"-gx", "NEWS.BUL"}, 2, "", Misuse("invalid option -- 'x'")},
      {{"-g", "-xV"}, 2, "", Misuse("invalid option -- 'x'")},
      {{"--help=yes"}, 2, "", Misuse("option '--help' doesn't allow an argument")},
      {{"--gen=NEWS.BUL"}, 2, "", Misuse("option '--generate' doesn't allow an argument")},
      // One bulletin for the editor to open, as nano opens one.
      {{"NEWS.BUL"}, std::nullopt, "", "", "NEWS.BUL"},
      {{"--", "--help"}, std::nullopt, "", "", "--help"},
      {{"A.BUL", "B.BUL"}, 2, "", Misuse("extra operand 'B.BUL'")},
      {{"A.BUL", "--clear-screen"}, 2, "", Misuse("option '--clear-screen' needs '--generate'")},
      // A name's control characters never reach the terminal as they are.
      {{"A", "NEWS\x1b[2J"}, 2, "", Misuse("extra operand 'NEWS'$'\\033''[2J'")},
      {{"--x\ny"}, 2, "", Misuse("unrecognized option '--x'$'\\n''y'")},
      {{"--generate"}, 2, "", Misuse("missing file operand after '--generate'")},
      {{"-g", "--clear-screen", "--"}, 2, "", Misuse("missing file operand after '--generate'")},
      {{"--clear-screen"}, 2, "", Misuse("option '--clear-screen' needs '--generate'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.edit_file, c.edit_file);
    EXPECT_TRUE(DirectoryIsEmpty());
  }
  for (const char* option : {"-h, --help", "-V, --version", "-g, --generate", "--clear-screen"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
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
  // A line longer than 61 goes on in the next line, as Load reads it, where
  // the re-wrap joins the next line of the paragraph to it; the empty line
  // is kept.
  WriteBytes("boards/TODAY.BUL", "Welcome back, callers!\r\n\r\n" + std::string(70, 'x') +
                                     "\r\nThe file area is open again.\r\n");
  document::Bulletin expected;
  expected.Line(1) = "Welcome back, callers!";
  expected.Line(3) = std::string(61, 'x');
  expected.Line(4) = std::string(9, 'x') + "The file area is open again.";
  const std::string board = "Harbour Lights BBS";
  const std::string ascii_date = document::DateLabel(document::LabelStyle::kAscii, kClock);
  const std::string ansi_date = document::DateLabel(document::LabelStyle::kAnsi, kClock);

  const std::vector<std::string> arguments[] = {
      {"--generate", "boards/TODAY.BUL"},
      {"--clear-screen", "--generate", "boards/TODAY.BUL"},
      {"-g", "boards/TODAY.BUL", "--clear-screen"},  // options after the files too
  };
  for (const std::vector<std::string>& args : arguments) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const bool clear_screen = args.size() == 3;
    const Result r = Run(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadBytes("boards/TODAY.ASC"),
              generator::AsciiBulletinBytes(expected, board, ascii_date));
    const std::string ansi = ReadBytes("boards/TODAY.ANS");
    EXPECT_EQ(ansi, generator::AnsiBulletinBytes(expected, clear_screen, board, ansi_date));
    EXPECT_EQ(ansi.rfind("\x1b[2J", 0) == 0, clear_screen);
  }
  EXPECT_FALSE(fs::exists("TODAY.ASC"));
}

// Hand-written lines that the editor fills into paragraphs when it opens:
// --generate must write what Load, the editor, F10 and Generate write.
TEST_F(CommandLineTest, GenerateWritesWhatTheInteractiveGenerateWrites) {
  WriteBytes("Wrenslt.CFG", "Harbour Lights BBS\r\n");
  const std::string hand_written =
      "Welcome back,\r\ncallers! The file area\r\nis open again.\r\n\r\n" + std::string(58, 'y') +
      " zz\r\nwrapped\r\n";
  WriteBytes("HAND.BUL", hand_written);
  {
    document::Bulletin read;
    document::ReadBulletinFile("HAND.BUL", read);
    const document::Bulletin before = read;
    editor::RewrapAll(read.lines);
    ASSERT_NE(read, before) << "the fixture must be one that the re-wrap changes";
  }
  for (const bool clear_screen : {false, true}) {
    SCOPED_TRACE(clear_screen ? "with Clear Screen" : "without Clear Screen");
    test_support::ScriptedBackend backend;
    ui::Toolkit toolkit(backend);
    AppState state(toolkit, kClock);
    backend.PushKey('2');
    for (int i = 0; i < 3; ++i) backend.PushKey(ui::key::kBackspace);  // the "*.*"
    backend.PushText("HAND.BUL");
    backend.PushKey(ui::key::kEnter);
    backend.PushKey(ui::key::kF10);
    backend.PushKey('4');
    backend.PushText("HAND");
    if (clear_screen) backend.PushKey(ui::key::AltLetter('C'));
    backend.PushKey(ui::key::kF10);
    backend.PushKey('q');
    ASSERT_EQ(RunShell(state).exit_code, 0);
    const std::string ascii = ReadBytes("HAND.ASC");
    const std::string ansi = ReadBytes("HAND.ANS");
    ASSERT_TRUE(fs::remove("HAND.ASC") && fs::remove("HAND.ANS"));

    std::vector<std::string> args = {"--generate", "HAND.BUL"};
    if (clear_screen) args.push_back("--clear-screen");
    EXPECT_EQ(Run(args).code, 0);
    EXPECT_EQ(ReadBytes("HAND.ASC"), ascii);
    EXPECT_EQ(ReadBytes("HAND.ANS"), ansi);
  }
  EXPECT_EQ(ReadBytes("HAND.BUL"), hand_written);  // read, never written
}

TEST_F(CommandLineTest, GenerateWithoutConfigurationWritesNothing) {
  WriteBytes("NEWS.BUL", "Hello\r\n");
  const Result r = Run({"--generate", "NEWS.BUL"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "wren-slate: Wrenslt.CFG not found in " + fs::current_path().string() +
                       "; nothing written\n"
                       "wren-slate: create it there with the board's name on its first line, "
                       "or run wren-slate there once without options\n");
  EXPECT_EQ(test_support::ScratchDir::NamesIn("."), std::vector<std::string>{"NEWS.BUL"});

  // Any spelling of the name is the configuration file.
  WriteBytes("wrenslt.cfg", "Lower Case BBS\r\n");
  EXPECT_EQ(Run({"--generate", "NEWS.BUL"}).code, 0);
  EXPECT_NE(ReadBytes("NEWS.ASC").find("Lower Case BBS"), std::string::npos);
  EXPECT_FALSE(fs::exists("Wrenslt.CFG"));
}

TEST_F(CommandLineTest, FileErrorsAreReportedAndTheOtherFilesStillWritten) {
  WriteBytes("Wrenslt.CFG", "Board\r\n");
  for (const char* name : {"A.BUL", "B.BUL", "C.BUL"}) WriteBytes(name, "Hello\r\n");
  fs::create_directory("B.ASC");  // B.ASC cannot be created: B.ANS is not written either
  const std::string missing =
      "wren-slate: Runtime error 2 at 0001:0020.\n"
      "wren-slate: File not found (open): MISSING.BUL\n";
  const std::string b_asc =
      "wren-slate: Runtime error 5 at 0001:0010.\n"
      "wren-slate: File access denied (create): B.ASC\n";
  {
    const Result r = Run({"--generate", "MISSING.BUL", "A.BUL", "B.BUL", "C.BUL"});
    EXPECT_EQ(r.code, 2);  // the first failure's number
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, missing + b_asc);
    for (const char* name : {"A.ASC", "A.ANS", "C.ASC", "C.ANS"}) EXPECT_TRUE(fs::exists(name));
    for (const char* name : {"MISSING.ASC", "MISSING.ANS", "B.ANS"}) EXPECT_FALSE(fs::exists(name));
  }
  {
    const Result r = Run({"-g", "B.BUL", "MISSING.BUL"});
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.err, b_asc + missing);
  }
  {
    // The configuration is read first, once: nothing is generated without it.
    fs::remove("Wrenslt.CFG");
    fs::create_directory("Wrenslt.CFG");
    fs::remove("A.ASC");
    const Result r = Run({"--generate", "A.BUL", "C.BUL"});
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.err,
              "wren-slate: Runtime error 5 at 0001:0020.\n"
              "wren-slate: File access denied (open): Wrenslt.CFG\n");
    EXPECT_FALSE(fs::exists("A.ASC"));
  }
}

TEST_F(CommandLineTest, GenerateOnADirectoryWritesEveryBulletinInIt) {
  WriteBytes("Wrenslt.CFG", "Board\r\n");
  fs::create_directories("board/sub");
  for (const char* name :
       {"A.BUL", "b.bul", "Mixed.Bul", ".HIDDEN.BUL", ".BUL", "NOTES.TXT", "X.BULL", "sub/C.BUL"}) {
    WriteBytes(std::string("board/") + name, "Hello\r\n");
  }
  const std::vector<std::string> written = {"A.ASC", "A.ANS",     "b.ASC",
                                            "b.ANS", "Mixed.ASC", "Mixed.ANS"};
  for (const char* operand : {"board", "board/"}) {
    SCOPED_TRACE(operand);
    const Result r = Run({"--generate", operand});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> names = test_support::ScratchDir::NamesIn("board");
    std::vector<std::string> expected = {".BUL",      ".HIDDEN.BUL", "A.BUL", "Mixed.Bul",
                                         "NOTES.TXT", "X.BULL",      "b.bul", "sub"};
    expected.insert(expected.end(), written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(test_support::ScratchDir::NamesIn("board/sub"), std::vector<std::string>{"C.BUL"});
    EXPECT_EQ(ReadBytes("board/A.ANS"), ReadBytes("board/b.ANS"));
    for (const std::string& name : written) fs::remove("board/" + name);
  }
  // The current directory, as the daily service runs it, and a directory
  // among files: each file named once.
  WriteBytes("board/Wrenslt.CFG", "Board\r\n");
  fs::current_path("board");
  const Result r = Run({"-g", ".", "A.BUL"});
  EXPECT_EQ(r.code, 0);
  for (const std::string& name : written) EXPECT_TRUE(fs::exists(name)) << name;
}

// Rescue and recovery copies left in a board directory are drafts, never
// published: --generate on the directory skips each with one line, and
// still generates the bulletins beside them (also one whose name only looks
// like a rescue file's).
TEST_F(CommandLineTest, GenerateOnADirectorySkipsRescueAndRecoveryFiles) {
  WriteBytes("Wrenslt.CFG", "Board\r\n");
  for (const char* name : {"RESCUE.BUL", "RESCUE3.BUL", "rescue12.bul", "RESCUE-0A1B2C3D.BUL",
                           "RECOVERY-DEADBEEF.BUL", "NEWS.BUL", "RESCUEME.BUL", "RESCUE-1.BUL"}) {
    WriteBytes(name, "Draft\r\n");
  }
  const Result r = Run({"--generate", "."});
  EXPECT_EQ(r.code, 0);
  const std::string skipped = ": a copy of unsaved text, not a bulletin; skipped\n";
  EXPECT_EQ(r.err, "wren-slate: ./RECOVERY-DEADBEEF.BUL" + skipped +
                       "wren-slate: ./RESCUE-0A1B2C3D.BUL" + skipped + "wren-slate: ./RESCUE.BUL" +
                       skipped + "wren-slate: ./RESCUE3.BUL" + skipped +
                       "wren-slate: ./rescue12.bul" + skipped);
  for (const char* base : {"NEWS", "RESCUEME", "RESCUE-1"}) {
    EXPECT_TRUE(fs::exists(std::string(base) + ".ANS")) << base;
  }
  for (const char* base :
       {"RESCUE", "RESCUE3", "rescue12", "RESCUE-0A1B2C3D", "RECOVERY-DEADBEEF"}) {
    EXPECT_FALSE(fs::exists(std::string(base) + ".ASC")) << base;
    EXPECT_FALSE(fs::exists(std::string(base) + ".ANS")) << base;
  }
  // Named on its own, a rescue file is what the sysop asked for.
  EXPECT_EQ(Run({"--generate", "RESCUE.BUL"}).code, 0);
  EXPECT_TRUE(fs::exists("RESCUE.ANS"));
}

TEST_F(CommandLineTest, ViewReadsTheFileBeforeTheTerminalIsTouched) {
  WriteBytes("NEWS.ANS", "\x1b[2J\xB1 news\r\n");
  std::vector<std::pair<std::string, std::string>> shown;
  const DisplayViewer viewer = [&shown](const std::string& name, const std::string& bytes) {
    shown.emplace_back(name, bytes);
    return 7;
  };
  MemoryStream out, err;
  EXPECT_EQ(RunCommandLine({"--view", "NEWS.ANS"}, out.stream, err.stream, kClock, viewer), 7);
  EXPECT_EQ(RunCommandLine({"--vi=NEWS.ANS"}, out.stream, err.stream, kClock, viewer), 7);
  const std::pair<std::string, std::string> news{"NEWS.ANS", "\x1b[2J\xB1 news\r\n"};
  EXPECT_EQ(shown, (std::vector{news, news}));
  EXPECT_EQ(out.Text() + err.Text(), "");

  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {{"--view", "MISSING.ANS"},
       2,
       "wren-slate: Runtime error 2 at 0001:0020.\n"
       "wren-slate: File not found (open): MISSING.ANS\n"},
      {{"--view", "."},
       5,
       "wren-slate: Runtime error 5 at 0001:0020.\n"
       "wren-slate: File access denied (open): .\n"},
      {{"--view"}, 2, Misuse("option '--view' requires an argument")},
      {{"--view", "NEWS.ANS", "MORE.ANS"}, 2, Misuse("extra operand 'MORE.ANS'")},
      {{"--view", "NEWS.ANS", "-g", "NEWS.BUL"},
       2,
       Misuse("options '--view' and '--generate' exclude each other")},
  };
  shown.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Result r = [&] {
      MemoryStream o, e;
      const std::optional<int> code = RunCommandLine(c.args, o.stream, e.stream, kClock, viewer);
      return Result{code, o.Text(), e.Text()};
    }();
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_TRUE(shown.empty());
}

// Files written on Linux: LF line ends in the configuration and in the
// bulletin, a paragraph as one long line, more text than 100 lines hold.
TEST_F(CommandLineTest, GenerateReadsLinuxTextAndSaysWhatDidNotFit) {
  WriteBytes("Wrenslt.CFG", "Echo Board\nsecond line\n");  // as `echo` writes it
  std::string paragraph;
  for (int i = 0; i < 7; ++i) paragraph += "word" + std::to_string(i) + " and more ";
  WriteBytes("LF.BUL", "Hard-wrapped in vim, it went down\nfor bread.\n\n" + paragraph + "\n");
  std::string long_text;
  for (int i = 1; i <= 103; ++i) long_text += "line " + std::to_string(i) + "\r\n";
  WriteBytes("LONG.BUL", long_text);

  const Result r = Run({"--generate", "LF.BUL", "LONG.BUL"});
  EXPECT_EQ(r.code, 0);  // all that fits is written, as before
  EXPECT_EQ(r.err,
            "wren-slate: LONG.BUL: 28 bytes of text did not fit in 100 lines and were left "
            "out\n");
  const std::vector<std::string> rows = generator::SplitRows(ReadBytes("LF.ASC"));
  ASSERT_EQ(rows.size(), 8u + 4u);
  EXPECT_EQ(rows[2].substr(8, 14), "-= Echo Board ");
  EXPECT_EQ(rows[4].substr(8, 44), "Hard-wrapped in vim, it went down for bread.");
  EXPECT_EQ(rows[5].substr(8, 61), std::string(61, ' '));
  // The long line whole, broken after a space, in two rows.
  const std::size_t first = paragraph.rfind(' ', 60) + 1;
  EXPECT_EQ(rows[6].substr(8, 61), paragraph.substr(0, first) + std::string(61 - first, ' '));
  EXPECT_EQ(rows[7].substr(8, 61),
            paragraph.substr(first) + std::string(61 - (paragraph.size() - first), ' '));
  for (const std::string& row : rows) EXPECT_EQ(row.find('\n'), std::string::npos);
  EXPECT_NE(ReadBytes("LONG.ANS").find("line 100"), std::string::npos);
  EXPECT_EQ(ReadBytes("LONG.ANS").find("line 101"), std::string::npos);
}

// Files written in UTF-8: the display files carry code page 437, and a line
// on standard error counts the characters it lacks, in each file.
TEST_F(CommandLineTest, GenerateReadsUtf8AndCountsWhatCodePage437Lacks) {
  WriteBytes("Wrenslt.CFG", "Caf\xC3\xA9 \xE2\x82\xAC BBS\n");
  WriteBytes("NEWS.BUL", "\xC2\xBD price, \xE2\x82\xAC\xE2\x82\xAC 5\n");
  const Result r = Run({"--generate", "NEWS.BUL"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "wren-slate: Wrenslt.CFG: 1 character not in code page 437 was read as '?'\n"
            "wren-slate: NEWS.BUL: 2 characters not in code page 437 were read as '?'\n");
  const std::vector<std::string> rows = generator::SplitRows(ReadBytes("NEWS.ASC"));
  ASSERT_GT(rows.size(), 4u);
  EXPECT_EQ(rows[2].substr(8, 16), "-= Caf\x82 ? BBS =-");
  EXPECT_EQ(rows[4].substr(8, 13), "\xAB price, ?? 5");
}

// A display file's name, as tab completion gives it, is never read as the
// bulletin: it is refused, with the bulletin meant, and nothing is written.
TEST_F(CommandLineTest, ADisplayFileNamedForGenerateIsRefused) {
  WriteBytes("Wrenslt.CFG", "Board\r\n");
  WriteBytes("NEWS.BUL", "News\r\n");
  WriteBytes("NEWS.ASC", "old ascii");
  WriteBytes("NEWS.ANS", "old ansi");
  WriteBytes("low.bul", "lower\r\n");
  const struct {
    std::vector<std::string> args;
    std::string refused;  // as the message names them
    std::string meant;
  } cases[] = {
      {{"--generate", "NEWS.ANS"}, "'NEWS.ANS'", "'NEWS.BUL'"},
      {{"-g", "NEWS.asc"}, "'NEWS.asc'", "'NEWS.BUL'"},
      {{"--generate", "low.Ans"}, "'low.Ans'", "'low.bul'"},
      {{"--generate", "NEWS.BUL", "sub/TODAY.ANS"}, "'sub/TODAY.ANS'", "'sub/TODAY.BUL'"},
      {{"--generate", "my\nNEWS.ANS"}, "'my'$'\\n''NEWS.ANS'", "'my'$'\\n''NEWS.BUL'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, kUsageExitCode);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Misuse(c.refused + " is a display file that --generate writes; " +
                            "name the bulletin, " + c.meant));
    EXPECT_EQ(ReadBytes("NEWS.ASC"), "old ascii");
    EXPECT_EQ(ReadBytes("NEWS.ANS"), "old ansi");
    EXPECT_FALSE(fs::exists("low.ASC"));
  }
  // The bulletin by its name, with or without .BUL, is generated as before.
  for (const char* name : {"NEWS.BUL", "NEWS"}) {
    WriteBytes("NEWS", "News\r\n");
    EXPECT_EQ(Run({"--generate", name}).code, 0) << name;
    EXPECT_NE(ReadBytes("NEWS.ASC"), "old ascii") << name;
    WriteBytes("NEWS.ASC", "old ascii");
  }
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST_F(CommandLineTest, BoardSettingsComeFromTheConfigurationAndTheCommandLineOverIt) {
  WriteBytes("NEWS.BUL", "Hello\r\n");
  WriteBytes("Wrenslt.CFG", "Settings BBS\r\ntarget=wwiv,pcboard\r\nsauce=on\r\n");
  Result r = Run({"--generate", "NEWS.BUL"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test_support::ScratchDir::NamesIn("."),
            (std::vector<std::string>{"NEWS", "NEWS.BUL", "NEWS.MSG", "Wrenslt.CFG"}));
  EXPECT_NE(ReadBytes("NEWS.MSG").find("Settings BBS"), std::string::npos);

  r = Run({"--generate", "--target=plain,utf8", "--lower-case", "NEWS.BUL"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists("NEWS.asc") && fs::exists("NEWS.utf8"));
  // sauce=on still holds: only the target list was given anew.
  EXPECT_NE(ReadBytes("NEWS.ans")
                .find("\x1A"
                      "SAUCE00"),
            std::string::npos);
}

TEST_F(CommandLineTest, ABadBoardSettingIsNamedAndNothingIsWritten) {
  WriteBytes("NEWS.BUL", "Hello\r\n");
  const struct {
    std::string configuration;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"B\r\n",
       {"--generate", "--target=plain,amiga", "NEWS.BUL"},
       Misuse("option '--target': unknown target 'amiga' (targets: plain, synchronet, mystic, "
              "enigma, wwiv, renegade, pcboard, utf8)")},
      {"B\r\nsauce=maybe\r\n",
       {"--generate", "NEWS.BUL"},
       "wren-slate: Wrenslt.CFG, line 2: bad value 'maybe' for 'sauce' (on or off); nothing "
       "written\n"},
      {"B\r\ntarget=plain\r\nnames=Title\r\n",
       {"--generate", "--target=plain", "NEWS.BUL"},
       "wren-slate: Wrenslt.CFG, line 3: bad value 'Title' for 'names' (lower or upper); nothing "
       "written\n"},
      {"B\r\n", {"--sauce"}, Misuse("option '--sauce' needs '--generate'")},
      {"B\r\n",
       {"--target=plain", "--view", "NEWS.ANS"},
       Misuse("option '--target' needs '--generate'")},
  };
  for (const auto& c : cases) {
    WriteBytes("Wrenslt.CFG", c.configuration);
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, 2) << c.configuration;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(test_support::ScratchDir::NamesIn("."),
              (std::vector<std::string>{"NEWS.BUL", "Wrenslt.CFG"}));
  }
}

// The lists go with the bulletins of a directory, each numbered in name
// order, and are written only once every bulletin of it is.
TEST_F(CommandLineTest, IndexWritesTheBoardsListsOfADirectorysBulletins) {
  WriteBytes("Wrenslt.CFG", "Board\r\ntarget=renegade,pcboard,synchronet\r\n");
  fs::create_directory("board");
  WriteBytes("board/B.BUL", "Second\r\n");
  WriteBytes("board/A.BUL", "First\r\n");
  const std::vector<std::string> lists = {"board/BULLETIN.ANS",
                                          "board/BULLETIN.ASC",
                                          "board/BLT",
                                          "board/BLT.LST",
                                          "board/synchronet/bullseye.cfg",
                                          "board/synchronet/bullseye.asc"};
  Result r = Run({"--generate", "--index", "board"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const std::string& list : lists) EXPECT_TRUE(fs::exists(list)) << list;
  const std::string here = fs::current_path().string();
  EXPECT_EQ(ReadBytes("board/synchronet/bullseye.cfg"),
            "0\n" + here + "/board/synchronet/A.ASC\n" + here + "/board/synchronet/B.ASC\n");
  EXPECT_EQ(ReadBytes("board/BLT.LST").substr(0, 31), "A" + std::string(29, ' ') + "B");
  EXPECT_EQ(ReadBytes("board/BULLET2.ASC"), ReadBytes("board/B.ASC"));

  // Unchanged lists keep their time, as the bulletins' files do, whatever
  // the spelling of the directory.
  const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const std::string& list : lists) {
    ASSERT_EQ(::utimensat(AT_FDCWD, list.c_str(), old_times, 0), 0);
  }
  r = Run({"--generate", "--index", "./board/"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const std::string& list : lists) {
    struct stat st {};
    ASSERT_EQ(::stat(list.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << list;
  }

  // A bulletin that fails leaves the lists as they were: a third one would
  // otherwise be numbered in them without its files.
  WriteBytes("board/C.BUL", "Third\r\n");
  fs::create_directory("board/C.ASC");
  r = Run({"--generate", "--index", "board"});
  EXPECT_EQ(r.code, 5);
  EXPECT_EQ(r.err,
            "wren-slate: Runtime error 5 at 0001:0010.\n"
            "wren-slate: File access denied (create): board/C.ASC\n"
            "wren-slate: the lists of the bulletins in board are left as they were\n");
  EXPECT_EQ(ReadBytes("board/BLT.LST").size(), 60u);
}

TEST_F(CommandLineTest, IndexTakesDirectoriesOnlyAndNeedsGenerate) {
  WriteBytes("Wrenslt.CFG", "Board\r\ntarget=pcboard\r\n");
  WriteBytes("NEWS.BUL", "Hello\r\n");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--generate", "--index", ".", "NEWS.BUL"},
       Misuse("option '--index' lists the bulletins of a directory; 'NEWS.BUL' is not one")},
      {{"--index", "."}, Misuse("option '--index' needs '--generate'")},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(test_support::ScratchDir::NamesIn("."),
              (std::vector<std::string>{"NEWS.BUL", "Wrenslt.CFG"}));
  }
}

}  // namespace
}  // namespace app
