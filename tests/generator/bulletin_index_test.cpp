#include "generator/bulletin_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board_decoders.h"
#include "generator/board_outputs.h"
#include "generator/cell_grid.h"
#include "generator/output_settings.h"
#include "generator/sauce.h"

namespace generator {
namespace {

const os::Clock kClock = [] { return os::CalendarDate{2027, 1, 4}; };

document::Bulletin Lines(const std::vector<std::string>& lines) {
  document::Bulletin bulletin;
  for (std::size_t i = 0; i < lines.size(); ++i) bulletin.Line(static_cast<int>(i + 1)) = lines[i];
  return bulletin;
}

// The text of each row that a decoder saw, blanks at the end left out.
std::vector<std::string> Texts(const SeenRows& rows) {
  std::vector<std::string> texts;
  for (const std::vector<SeenCell>& row : rows) {
    std::string text;
    for (const SeenCell& cell : row) text += static_cast<char>(cell.ch < 0x80 ? cell.ch : '?');
    texts.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  return texts;
}

// The rows of text that an ANSI file shows, up to its last row written.
std::vector<std::string> AnsiTexts(const std::string& bytes) {
  std::vector<std::string> texts;
  for (const std::vector<ui::Cell>& row : CellsOfAnsi(bytes)) {
    std::string text;
    for (const ui::Cell& cell : row) text += static_cast<char>(cell.ch);
    texts.push_back(text);
  }
  return texts;
}

struct Indexed {
  std::vector<IndexedBulletin> bulletins;
  std::map<std::string, std::string> files;  // every file by its path
};

// The bulletins under d/, numbered in turn, as --generate --index makes them.
Indexed Index(const std::vector<std::pair<std::string, document::Bulletin>>& named,
              const OutputSettings& settings) {
  Indexed indexed;
  int number = 0;
  for (const auto& [name, bulletin] : named) {
    std::vector<OutputBytes> outputs =
        BoardOutputs("d/" + name, bulletin, false, "Lantern", kClock, settings, ++number);
    for (const OutputBytes& o : outputs) indexed.files[o.path] = o.bytes;
    indexed.bulletins.push_back({BulletinTitle(bulletin), std::move(outputs)});
  }
  return indexed;
}

TEST(BulletinIndexTest, TheTitleIsTheFirstLineOfTextWithoutItsBlanks) {
  EXPECT_EQ(BulletinTitle(Lines({"", "   ", "  News of the week  ", "more"})), "News of the week");
  EXPECT_EQ(BulletinTitle(Lines({"First", "Second"})), "First");
  EXPECT_EQ(BulletinTitle(document::Bulletin{}), "");
}

// Two bulletins, in name order, for every target that keeps a list; plain
// comes first, so that synchronet and renegade clash and go to folders.
TEST(BulletinIndexTest, TheListsOfTwoBulletinsNumberAndTitleThemInOrder) {
  SettingsError parse;
  OutputSettings settings;
  settings.targets = *ParseTargetList("plain,synchronet,renegade,pcboard,wwiv", parse);
  const Indexed indexed = Index({{"ALPHA", Lines({"Welcome | @X0F callers", "line two"})},
                                 {"BETA", Lines({"", "  News of the week"})}},
                                settings);
  IndexError error;
  const auto lists =
      IndexOutputs("d/", "/srv/bbs/d/", indexed.bulletins, "Lantern", kClock, settings, error);
  ASSERT_TRUE(lists) << error.what;
  std::map<std::string, std::string> by_path;
  std::vector<std::string> paths;
  for (const OutputBytes& o : *lists) {
    by_path[o.path] = o.bytes;
    paths.push_back(o.path);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"d/synchronet/bullseye.cfg",
                                             "d/synchronet/bullseye.asc", "d/renegade/BULLETIN.ANS",
                                             "d/renegade/BULLETIN.ASC", "d/BLT", "d/BLT.LST"}));

  EXPECT_EQ(by_path["d/synchronet/bullseye.cfg"],
            "0\n/srv/bbs/d/synchronet/ALPHA.ASC\n/srv/bbs/d/synchronet/BETA.ASC\n");
  EXPECT_EQ(by_path["d/BLT.LST"], "ALPHA" + std::string(25, ' ') + "BETA" + std::string(26, ' '));

  // Every menu shows the same rows, each title as typed, whatever in it
  // would otherwise be a code of the board.
  const std::vector<std::string> menu = {"  1  Welcome | @X0F callers", "  2  News of the week"};
  EXPECT_EQ(Texts(DecodeCtrlA(by_path["d/synchronet/bullseye.asc"])), menu);
  EXPECT_EQ(Texts(DecodePipeCodes(by_path["d/renegade/BULLETIN.ASC"])), menu);
  EXPECT_EQ(Texts(DecodeAtX(by_path["d/BLT"])), menu);
  EXPECT_EQ(AnsiTexts(by_path["d/renegade/BULLETIN.ANS"]), menu);

  // Renegade's menu takes bulletin n as BULLETn: the .ANS and its own .ASC.
  EXPECT_EQ(indexed.files.at("d/renegade/BULLET1.ANS"), indexed.files.at("d/ALPHA.ANS"));
  EXPECT_EQ(indexed.files.at("d/renegade/BULLET2.ASC"), indexed.files.at("d/renegade/BETA.ASC"));
  EXPECT_EQ(indexed.files.count("d/BULLET1.ANS") + indexed.files.count("d/wwiv/BULLET1.ANS"), 0u);
}

TEST(BulletinIndexTest, NamesFollowTheSettingsAndAnEmptyDirectoryHasEmptyLists) {
  OutputSettings settings;
  settings.targets = {Target::kRenegade, Target::kPcboard, Target::kSynchronet};
  settings.lower_case = true;
  settings.sauce = true;
  const Indexed one = Index({{"NEWS", Lines({"Hello"})}}, settings);
  EXPECT_EQ(one.files.count("d/BULLET1.ans") + one.files.count("d/BULLET1.asc"), 2u);
  IndexError error;
  const auto lists = IndexOutputs("", "/srv/bbs", {}, "Lantern", kClock, settings, error);
  ASSERT_TRUE(lists) << error.what;
  std::vector<std::string> paths;
  for (const OutputBytes& o : *lists) {
    paths.push_back(o.path);
    if (o.path == "synchronet/bullseye.cfg") {
      EXPECT_EQ(o.bytes, "0\n");
    } else if (o.path == "BLT.lst" || o.path == "BULLETIN.asc" || o.path == "BLT") {
      EXPECT_EQ(o.bytes, "");
    }
    if (o.path == "BULLETIN.ans") {
      ASSERT_EQ(o.bytes.size(), 1 + kSauceRecordSize);
      EXPECT_EQ(o.bytes.substr(0, 8), "\x1ASAUCE00");
    }
  }
  EXPECT_EQ(paths,
            (std::vector<std::string>{"BULLETIN.ans", "BULLETIN.asc", "BLT", "BLT.lst",
                                      "synchronet/bullseye.cfg", "synchronet/bullseye.asc"}));
}

TEST(BulletinIndexTest, AListThatCannotBeMadeIsAnError) {
  OutputSettings settings;
  settings.targets = {Target::kPcboard};
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {"A_NAME_OF_THIRTY_ONE_CHARACTERS",
       "'A_NAME_OF_THIRTY_ONE_CHARACTERS' is longer than the 30 bytes that PCBoard's BLT.LST "
       "holds for a name"},
      {"BLT", "the list d/BLT would overwrite a bulletin's file of that name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Indexed indexed = Index({{c.name, Lines({"Hello"})}}, settings);
    IndexError error;
    EXPECT_FALSE(IndexOutputs("d/", "/d/", indexed.bulletins, "B", kClock, settings, error));
    EXPECT_EQ(error.what, c.error);
  }
  // Thirty bytes fit.
  const Indexed fits = Index({{std::string(30, 'N'), Lines({"Hello"})}}, settings);
  IndexError error;
  const auto lists = IndexOutputs("d/", "/d/", fits.bulletins, "B", kClock, settings, error);
  ASSERT_TRUE(lists) << error.what;
  EXPECT_EQ(lists->back().bytes, std::string(30, 'N'));
}

}  // namespace
}  // namespace generator
