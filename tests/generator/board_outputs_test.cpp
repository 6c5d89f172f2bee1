#include "generator/board_outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/labels.h"
#include "generator/ansi_writer.h"
#include "generator/ascii_writer.h"
#include "generator/output_settings.h"
#include "generator/sauce.h"
#include "support/scratch_dir.h"

namespace generator {
namespace {

const os::Clock kClock = [] { return os::CalendarDate{2027, 1, 4}; };

document::Bulletin TwoLines() {
  document::Bulletin bulletin;
  bulletin.Line(1) = "Welcome, callers!";
  bulletin.Line(2) = "New files are online.";
  return bulletin;
}

std::vector<std::string> Paths(const std::vector<OutputBytes>& outputs) {
  std::vector<std::string> paths;
  for (const OutputBytes& o : outputs) paths.push_back(o.path);
  return paths;
}

TEST(BoardOutputsTest, WithoutSettingsTheyAreTheTwoFilesOfOld) {
  const std::vector<OutputBytes> outputs =
      BoardOutputs("news/NEWS", TwoLines(), true, "Board", kClock, OutputSettings{});
  ASSERT_EQ(Paths(outputs), (std::vector<std::string>{"news/NEWS.ASC", "news/NEWS.ANS"}));
  EXPECT_EQ(outputs[0].bytes,
            AsciiBulletinBytes(TwoLines(), "Board",
                               document::DateLabel(document::LabelStyle::kAscii, kClock)));
  EXPECT_EQ(outputs[1].bytes,
            AnsiBulletinBytes(TwoLines(), true, "Board",
                              document::DateLabel(document::LabelStyle::kAnsi, kClock)));
  EXPECT_EQ(outputs[0].folder, "");
}

TEST(BoardOutputsTest, EachTargetIsNamedAsItsBoardLooksItUpAndNoneOverwritesAnother) {
  struct Row {
    const char* list;
    bool lower;
    std::vector<std::string> paths;
  };
  const std::vector<Row> rows = {
      {"synchronet", false, {"d/NEWS.ASC"}},
      {"mystic,wwiv,pcboard,utf8", false, {"d/NEWS.ASC", "d/NEWS.MSG", "d/NEWS", "d/NEWS.UTF8"}},
      {"plain,synchronet,renegade",
       false,
       {"d/NEWS.ASC", "d/NEWS.ANS", "d/synchronet/NEWS.ASC", "d/renegade/NEWS.ASC"}},
      {"wwiv,plain", true, {"d/NEWS.msg", "d/NEWS.asc", "d/NEWS.ans"}},
      {"enigma,plain", true, {"d/NEWS.asc", "d/plain/NEWS.asc", "d/plain/NEWS.ans"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    SettingsError error;
    OutputSettings settings;
    settings.targets = *ParseTargetList(row.list, error);
    settings.lower_case = row.lower;
    EXPECT_EQ(Paths(BoardOutputs("d/NEWS", TwoLines(), false, "B", kClock, settings)), row.paths);
  }
}

std::uint32_t Number(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

TEST(BoardOutputsTest, SauceGoesOnTheAnsiFilesAndReadsBackFieldByField) {
  OutputSettings settings;
  settings.targets = {Target::kPlain, Target::kUtf8, Target::kWwiv};
  settings.sauce = true;
  const std::vector<OutputBytes> outputs =
      BoardOutputs("NEWS", TwoLines(), false, "The Lantern Hollow Board", kClock, settings);
  const std::string plain_ans =
      AnsiBulletinBytes(TwoLines(), false, "The Lantern Hollow Board",
                        document::DateLabel(document::LabelStyle::kAnsi, kClock));
  for (const OutputBytes& o : outputs) {
    SCOPED_TRACE(o.path);
    const bool ansi = o.path == "NEWS.ANS" || o.path == "NEWS.UTF8";
    ASSERT_EQ(
        o.bytes.size() >= kSauceRecordSize + 1 && o.bytes.find("SAUCE00") != std::string::npos,
        ansi);
    if (!ansi) continue;
    const std::size_t start = o.bytes.size() - kSauceRecordSize;
    const std::string record = o.bytes.substr(start);
    EXPECT_EQ(o.bytes[start - 1], '\x1A');
    if (o.path == "NEWS.ANS") {
      EXPECT_EQ(o.bytes.substr(0, start - 1), plain_ans);
    }
    EXPECT_EQ(record.substr(0, 7), "SAUCE00");
    EXPECT_EQ(record.substr(7, 35), std::string("Welcome, callers!") + std::string(18, ' '));
    EXPECT_EQ(record.substr(42, 20), std::string(20, ' '));  // Author
    EXPECT_EQ(record.substr(62, 20), "The Lantern Hollow B");
    EXPECT_EQ(record.substr(82, 8), "20270104");
    EXPECT_EQ(Number(record, 90, 4), start - 1);  // FileSize, the EOF byte left out
    EXPECT_EQ(record[94], 1);                     // DataType: character
    EXPECT_EQ(record[95], 1);                     // FileType: ANSi
    EXPECT_EQ(Number(record, 96, 2), 80u);        // TInfo1: width
    EXPECT_EQ(Number(record, 98, 2), 11u);        // TInfo2: rows, n + 9
    EXPECT_EQ(Number(record, 100, 4), 0u);        // TInfo3, TInfo4
    EXPECT_EQ(record[104], 0);                    // Comments
    EXPECT_EQ(record[105], 0);                    // TFlags: no iCE colours
    EXPECT_EQ(record.substr(106), std::string("IBM VGA") + std::string(15, '\0'));
  }
}

struct timespec MtimeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

TEST(BoardOutputsTest, AnUnchangedFileIsLeftAsItIsTimeIncluded) {
  test_support::ScratchDir dir;
  OutputSettings settings;
  settings.targets = {Target::kPlain, Target::kSynchronet};
  const std::string base = dir / "NEWS";
  WriteBoardFiles(base, TwoLines(), false, "B", kClock, settings);
  const std::string kept = dir / "synchronet/NEWS.ASC";
  ASSERT_TRUE(std::filesystem::exists(kept));
  // Long ago, so that a rewrite could not keep the time by chance.
  const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const char* name : {"NEWS.ASC", "NEWS.ANS", "synchronet/NEWS.ASC"}) {
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), old_times, 0), 0);
  }
  document::Bulletin changed = TwoLines();
  changed.Line(2) = "No new files today.";
  WriteBoardFiles(base, TwoLines(), false, "B", kClock, settings);
  for (const char* name : {"NEWS.ASC", "NEWS.ANS", "synchronet/NEWS.ASC"}) {
    EXPECT_EQ(MtimeOf(dir / name).tv_sec, 1000000000) << name;
  }
  WriteBoardFiles(base, changed, false, "B", kClock, settings);
  for (const char* name : {"NEWS.ASC", "NEWS.ANS", "synchronet/NEWS.ASC"}) {
    EXPECT_NE(MtimeOf(dir / name).tv_sec, 1000000000) << name;
    EXPECT_NE(test_support::ReadBytes(dir / name).find("No new files today."), std::string::npos);
  }
}

TEST(OutputSettingsTest, TargetListsAndSettingLinesAreReadOrRefusedByName) {
  SettingsError error;
  EXPECT_EQ(ParseTargetList(" Mystic , wwiv,mystic", error),
            (std::vector<Target>{Target::kMystic, Target::kWwiv}));
  for (const char* bad : {"", "mystic,", "mystik", "plain,,utf8"}) {
    EXPECT_EQ(ParseTargetList(bad, error), std::nullopt) << bad;
  }
  EXPECT_EQ(error.what.rfind("empty target", 0), 0u) << error.what;
  ParseTargetList("mystik", error);
  EXPECT_EQ(error.what.rfind("unknown target 'mystik'", 0), 0u) << error.what;

  OutputSettings settings;
  ASSERT_TRUE(ParseSettingsLines(
      {"a note without an equals sign", "", " TARGET = pcboard,utf8 ", "sauce=on", "Names=lower"},
      settings, error))
      << error.what;
  EXPECT_EQ(settings.targets, (std::vector<Target>{Target::kPcboard, Target::kUtf8}));
  EXPECT_TRUE(settings.sauce);
  EXPECT_TRUE(settings.lower_case);

  const struct {
    std::vector<std::string> lines;
    const char* what;
  } refused[] = {
      {{"target=plain", "sauce=yes"}, "line 3: bad value 'yes' for 'sauce'"},
      {{"names=mixed"}, "line 2: bad value 'mixed' for 'names'"},
      {{"traget=plain"}, "line 2: unknown setting 'traget'"},
      {{"target=amiga"}, "line 2: unknown target 'amiga'"},
  };
  for (const auto& r : refused) {
    OutputSettings s;
    EXPECT_FALSE(ParseSettingsLines(r.lines, s, error));
    EXPECT_EQ(error.what.rfind(r.what, 0), 0u) << error.what;
  }
}

}  // namespace
}  // namespace generator
