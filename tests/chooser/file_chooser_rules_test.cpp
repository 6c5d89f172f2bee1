// The chooser's rules on names and directories, without a screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "chooser/directory_view.h"
#include "chooser/file_mask.h"
#include "os/directory_listing.h"
#include "support/scratch_dir.h"

namespace chooser {
namespace {

TEST(MatchesMask, Table) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  const Case cases[] = {
      {"NEWS.BUL", "*.*", true},
      {"README", "*.*", true},  // no dot at all
      {"a.b.c", "*.*", true},
      {"news.bul", "*.BUL", true},  // case does not matter
      {"NEWS.BUL", "*.bul", true},
      {"NEWS.ASC", "*.BUL", false},
      {"NEWS.BULX", "*.BUL", false},
      {"BUL", "*.BUL", false},
      {"ARCHIVE.OLD.BUL", "*.BUL", true},  // the part after the last dot
      {"NEWS.OLD.BUL", "NEWS.*", true},
      {"NEWS", "NEWS.*", true},  // ".*" also takes a name without a dot
      {"NEWSY", "NEWS.*", false},
      {"N1.BUL", "N?.BUL", true},
      {"N.BUL", "N?.BUL", false},  // "?" is exactly one character
      {"N12.BUL", "N?.BUL", false},
      {"NEWS.BUL", "NEWS.BUL", true},
      {"NEWS.BUL", "", false},
      {".hidden", "*.*", false},  // hidden names need a mask with a dot first
      {".hidden", "*", false},
      {".hidden", ".*", true},
      {"x.hidden", "*.hidden", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*c", false},
      // Names and masks in UTF-8: "?" is one character, however many bytes.
      {"caf\xC3\xA9.BUL", "caf?.BUL", true},
      {"caf\xC3\xA9.BUL", "caf??.BUL", false},
      {"\xE4\xB8\xAD.BUL", "?.BUL", true},
      {"caf\xC3\xA9.BUL", "*\xC3\xA9.bul", true},
      {"caf\xC3\xA9.BUL", "*\xC3\x89.BUL", false},  // only ASCII letters have a case
      {"x\xC3\xA9\xC3\xA9y", "*?y", true},
      {"\xC3\xA9", "*??", false},
      {"bad\xFF.BUL", "bad?.BUL", true},  // a stray byte is a character too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " against " << c.mask;
  }
}

TEST(ChosenName, Table) {
  struct Case {
    const char* typed;
    const char* directory;
    const char* highlighted;
    const char* chosen;
  };
  const Case cases[] = {
      {"*.*", "/home/bbs", "NEWS.BUL", "/home/bbs/NEWS.BUL"},  // picked in a directory
      {"*.*", "/", "NEWS.BUL", "/NEWS.BUL"},                   // a single "/" in the root
      {"*.BUL", "/srv/", "A.BUL", "/srv/A.BUL"},
      {"", "/home/bbs", "NEWS.BUL", "/home/bbs/NEWS.BUL"},
      // Typed: in the directory shown, ./ and ../ as plain relative paths.
      {"sub/NEWS.BUL", "/elsewhere", "X", "/elsewhere/sub/NEWS.BUL"},
      {"../OLD.BUL", "/home/bbs", "NEWS.BUL", "/home/bbs/../OLD.BUL"},
      {"./NEWS.BUL", "/", "X", "/./NEWS.BUL"},
      {"/srv/NEWS.BUL", "/home/bbs", "X", "/srv/NEWS.BUL"},
      {"N?WS.BUL", "/home/bbs", "NEWS.BUL", "/home/bbs/NEWS.BUL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChosenName(c.typed, c.directory, c.highlighted), c.chosen) << c.typed;
  }
}

TEST(NameBoxEnter, Table) {
  struct Case {
    const char* typed;
    NameBoxAction action;
  };
  const Case cases[] = {
      {"*.BUL", {"/home/bbs", "*.BUL"}},
      {"", {"/home/bbs", "*.*"}},
      {"sub/", {"/home/bbs/sub", "*.*"}},
      {"../*.ANS", {"/home", "*.ANS"}},
      {"/srv/files/N?WS.*", {"/srv/files", "N?WS.*"}},
      {"/", {"/", "*.*"}},
      {"../../../../..//", {"/", "*.*"}},
      {"a/./b/../", {"/home/bbs/a", "*.*"}},
      {"a*b/X.BUL", {"/home/bbs/a*b", "X.BUL"}},  // a wildcard in the directory alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameBoxEnter(c.typed, "/home/bbs"), c.action) << '"' << c.typed << '"';
  }
}

TEST(DetailsText, SizeAndTimeRightAligned) {
  std::tm t{};
  t.tm_year = 94;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  const struct {
    const char* name;
    std::uintmax_t size;
    const char* line;
  } cases[] = {
      {"NEWS.BUL", 1234, "NEWS.BUL   1234 bytes  Jan  5 1994 09:07"},
      {"ONE.BUL", 1, "ONE.BUL        1 byte  Jan  5 1994 09:07"},
      {"NEWS.BUL", 0, "NEWS.BUL      0 bytes  Jan  5 1994 09:07"},
      // A whole 8.3 name, and more as far as the file list shows names.
      {"BULLETIN.BUL", 12, "BULLETIN.BUL 12 bytes  Jan  5 1994 09:07"},
      {"A-VERY-LONG-FILE-NAME.BUL", 5, "A-VERY-LONG-F 5 bytes  Jan  5 1994 09:07"},
      // The size gives way before the name does.
      {"BULLETIN.BUL", 999, "BULLETIN.BUL     999B  Jan  5 1994 09:07"},
      {"BULLETIN.BUL", 1234567, "BULLETIN.BUL     1.2M  Jan  5 1994 09:07"},
      {"BULLETIN.BUL", 123456789012, "BULLETIN.BUL     115G  Jan  5 1994 09:07"},
      {"NEWS.BUL", 123456789012, "NEWS.BUL         115G  Jan  5 1994 09:07"},
      {"NEWSLETTER.BUL", 10250, "NEWSLETTER.BUL    11K  Jan  5 1994 09:07"},
      {"NEWSLETTER.BUL", 102400, "NEWSLETTER.BUL   100K  Jan  5 1994 09:07"},
      {"X", 18446744073709551615u, "X                 16E  Jan  5 1994 09:07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetailsText(c.name, c.size, t, 40), c.line) << c.name << " " << c.size;
  }
}

// A temporary directory tree, removed at the end of the test.
class TempTree : public ::testing::Test {
 protected:
  void File(const std::string& name) { std::ofstream(root_ + "/" + name) << "x\r\n"; }
  void Dir(const std::string& name) { std::filesystem::create_directory(root_ + "/" + name); }
  test_support::ScratchDir dir_;
  const std::string root_ = dir_.path();
};

TEST_F(TempTree, ReadsFilesAndDirectoriesApartAndSortsThem) {
  for (const char* f : {"zeta.bul", "Alpha.BUL", "beta.txt", "README", ".hidden"}) File(f);
  for (const char* d : {"sub", "Arch", ".git"}) Dir(d);
  std::filesystem::create_symlink(root_ + "/sub", root_ + "/link-to-dir");
  std::filesystem::create_symlink(root_ + "/missing", root_ + "/dangling");

  auto entries = ReadDirectory(root_, "*.*");
  ASSERT_TRUE(entries.has_value());
  SortEntries(*entries);
  EXPECT_EQ(entries->files,
            (std::vector<std::string>{"Alpha.BUL", "beta.txt", "dangling", "README", "zeta.bul"}));
  EXPECT_EQ(entries->directories, (std::vector<std::string>{"..", "Arch", "link-to-dir", "sub"}));

  auto buls = ReadDirectory(root_, "*.BUL");
  ASSERT_TRUE(buls.has_value());
  SortEntries(*buls);
  EXPECT_EQ(buls->files, (std::vector<std::string>{"Alpha.BUL", "zeta.bul"}));
  EXPECT_EQ(buls->directories.size(), 4u);  // the mask does not filter directories
}

TEST_F(TempTree, RootHasNoParentAndAMissingDirectoryIsNothing) {
  auto root = ReadDirectory("/", "*.*");
  ASSERT_TRUE(root.has_value());
  for (const auto& d : root->directories) EXPECT_NE(d, "..");
  EXPECT_FALSE(ReadDirectory(root_ + "/no-such", "*.*").has_value());
}

TEST_F(TempTree, ANameInAnotherCaseIsFoundOnlyWhenItIsTheOnlyOne) {
  for (const char* f : {"beta.bul", "Gamma.BUL", "GAMMA.bul", "caf\xC3\xA9.BUL"}) File(f);
  Dir("Sub");
  EXPECT_EQ(os::FindNameInAnyCase(root_, "BETA.BUL"), "beta.bul");
  EXPECT_EQ(os::FindNameInAnyCase(root_, "sub"), "Sub");
  EXPECT_EQ(os::FindNameInAnyCase(root_, "gamma.bul"), std::nullopt);  // two: which one?
  EXPECT_EQ(os::FindNameInAnyCase(root_, "CAF\xC3\xA9.bul"), "caf\xC3\xA9.BUL");
  EXPECT_EQ(os::FindNameInAnyCase(root_, "CAF\xC3\x89.BUL"), std::nullopt);  // ASCII letters only
  EXPECT_EQ(os::FindNameInAnyCase(root_, "beta.bu"), std::nullopt);
  EXPECT_EQ(os::FindNameInAnyCase(root_ + "/no-such", "beta.bul"), std::nullopt);
}

TEST(NameLess, CaseIgnoredThenBytes) {
  EXPECT_TRUE(NameLess("alpha", "Beta"));
  EXPECT_TRUE(NameLess("Beta", "gamma"));
  EXPECT_TRUE(NameLess("NEWS", "news"));  // equal but for case: byte order
  EXPECT_FALSE(NameLess("news", "NEWS"));
  EXPECT_TRUE(NameLess("new", "NEWS"));
  EXPECT_FALSE(NameLess("a", "a"));
}

// SortEntries folds each name once; the order must be NameLess's exactly.
// The names are drawn from few letters, both cases, "." and "_" and bytes
// above 0x7F, often sharing a prefix of more than eight bytes, so that heads
// tie, rests differ by case only, and some names are each other's prefix.
TEST(SortEntries, OrdersAsNameLessDoes) {
  std::mt19937 random(20261224);
  const std::string alphabet = "aAbBzZ._\x7F\x80\xE9\xC3\xA9~";
  const std::string prefixes[] = {"", "ARCHIVE_", "archive_2024_", "Archive_2024_0"};
  auto random_name = [&] {
    std::string name = prefixes[random() % 4];
    const std::size_t length = random() % 14;
    for (std::size_t i = 0; i < length; ++i) name += alphabet[random() % alphabet.size()];
    return name;
  };
  for (int round = 0; round < 200; ++round) {
    os::DirectoryEntries entries;
    const int count = static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) {
      std::string name = random_name();
      if (name.empty()) continue;
      entries.files.push_back(name);
      // The same name in other cases, as a directory may hold it.
      if (random() % 4 == 0) {
        std::transform(name.begin(), name.end(), name.begin(), [](char c) {
          return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        });
        entries.files.push_back(name);
      }
    }
    entries.directories = entries.files;
    entries.directories.insert(entries.directories.begin(), "..");
    if (round % 50 == 0) entries.files.push_back(std::string(300, 'L'));  // beyond NAME_MAX

    std::vector<std::string> files = entries.files;
    std::sort(files.begin(), files.end(), NameLess);
    std::vector<std::string> directories = entries.directories;
    std::sort(directories.begin() + 1, directories.end(), NameLess);

    SortEntries(entries);
    ASSERT_EQ(entries.files, files) << "round " << round;
    ASSERT_EQ(entries.directories, directories) << "round " << round;
  }
}

}  // namespace
}  // namespace chooser
