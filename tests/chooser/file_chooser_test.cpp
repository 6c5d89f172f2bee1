// The file chooser run on a scripted backend over a temporary directory tree.
#include "chooser/file_chooser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/frame.h"
#include "support/scratch_dir.h"
#include "support/scripted_backend.h"
#include "ui/keys.h"

namespace chooser {
namespace {

using test_support::ScriptedBackend;
using ui::CursorShape;
using ui::Event;
using ui::EventKind;
using ui::FieldColors;
using ui::ScreenImage;
using ui::Toolkit;
namespace key = ui::key;

// Screen positions: the window's interior starts at column 19, row 4.
constexpr int kNameCol = 21, kNameRow = 5;
constexpr int kFilesCol = 21, kDirsCol = 36, kListTop = 7;
constexpr int kOkCol = 53, kOkRow = 5, kCancelRow = 8, kHelpRow = 11;
constexpr int kDirectoryRow = 20, kDetailsRow = 21;

// Whether any presented frame showed `text` at (col, row).
bool Showed(const ScriptedBackend& backend, int col, int row, const std::string& text) {
  for (const ScreenImage& f : backend.frames()) {
    if (test_support::TextAt(f, col, row, static_cast<int>(text.size())) == text) return true;
  }
  return false;
}

void Tabs(test_support::ScriptedBackend& b, int n) {
  for (int i = 0; i < n; ++i) b.PushKey(key::kTab);
}

class FileChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::canonical(dir_.path()).string();
    for (const char* f : {"NEWS.BUL", "old.bul", "Zeta.txt", "readme", ".hidden"})
      File(f, "Hi\r\n");
    for (const char* d : {"sub", "Arch", "empty"}) Dir(d);
    File("sub/INNER.BUL", "");
    toolkit_.screen().FillScreen(0x07, '.');
    backend_.RecordFrames(true);
  }

  void File(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  void Dir(const std::string& name) { std::filesystem::create_directory(root_ + "/" + name); }

  // Runs a chooser started in `dir` (the tree's root when empty) on what
  // `script` pushed; returns its result.
  int RunChooser(const std::function<void(test_support::ScriptedBackend&)>& script,
                 std::string dir = "") {
    chooser_ = std::make_unique<FileChooser>(dir.empty() ? root_ : dir);
    script(backend_);
    return chooser_->Run(toolkit_);
  }
  // The screen as it was presented last, while the chooser still stood.
  std::string Shown(int col, int row, int count) const {
    return test_support::TextAt(backend_.last_frame(), col, row, count);
  }
  std::uint8_t AttrShown(int col, int row) const {
    return test_support::CellAt(backend_.last_frame(), col, row).attr;
  }

  test_support::ScratchDir dir_;
  std::string root_;  // dir_ with every link resolved, as the chooser shows it
  ScriptedBackend backend_;
  Toolkit toolkit_{backend_};
  std::unique_ptr<FileChooser> chooser_;
};

TEST_F(FileChooserTest, ShowsItsWindowListsAndButtonsInPlace) {
  const ScreenImage before = toolkit_.screen().Save();
  EXPECT_EQ(RunChooser([](ScriptedBackend& b) { b.PushKey(key::kEsc); }), 4);

  EXPECT_EQ(Shown(18, 3, 46), "\xDA" + std::string(14, '\xC4') + " Choose a file " +
                                  std::string(15, '\xC4') + "\xBF");
  EXPECT_EQ(Shown(18, 22, 46), "\xC0" + std::string(44, '\xC4') + "\xD9");
  EXPECT_EQ(Shown(21, 4, 5), "Name:");
  EXPECT_EQ(Shown(kNameCol, kNameRow, 30), "*.*" + std::string(27, ' '));
  EXPECT_EQ(Shown(kFilesCol, 6, 6), "Files:");
  EXPECT_EQ(Shown(kDirsCol, 6, 12), "Directories:");
  // Sorted regardless of case; hidden files and directories left out.
  const char* files[] = {"NEWS.BUL     ", "old.bul      ", "readme       ", "Zeta.txt     "};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(kFilesCol, kListTop + i, 13), files[i]);
  EXPECT_EQ(Shown(kFilesCol, kListTop + 4, 13), std::string(13, ' '));
  const char* dirs[] = {"[..]           ", "[Arch]         ", "[empty]        ", "[sub]          "};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(kDirsCol, kListTop + i, 15), dirs[i]);
  EXPECT_EQ(Shown(kOkCol, kOkRow, 8), "   OK   ");
  EXPECT_EQ(Shown(kOkCol, kCancelRow, 8), " Cancel ");
  EXPECT_EQ(Shown(kOkCol, kHelpRow, 8), "  Help  ");
  EXPECT_EQ(Shown(21, kDirectoryRow, static_cast<int>(root_.size())), root_);
  EXPECT_TRUE(Shown(21, kDetailsRow, 40).starts_with("NEWS.BUL"));
  EXPECT_TRUE(Showed(backend_, 21, kDetailsRow, "Reading files..."));
  EXPECT_TRUE(Showed(backend_, 21, kDetailsRow, "Sorting files..."));
  EXPECT_FALSE(Showed(backend_, kFilesCol, kListTop, "No Files")) << "not while reading";

  // Gone again, the screen beneath as it was.
  EXPECT_EQ(toolkit_.screen().Save(), before);
}

TEST_F(FileChooserTest, DetailsRowShowsSizeAndTimeOfTheHighlightedFile) {
  const char* tz = std::getenv("TZ");
  const std::string saved_tz = tz ? tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  const timespec times[2] = {{757761600, 0}, {757761600 + 13 * 60, 0}};  // 1994-01-05 09:33
  ASSERT_EQ(utimensat(AT_FDCWD, (root_ + "/old.bul").c_str(), times, 0), 0);
  RunChooser([this](ScriptedBackend& b) {
    Tabs(b, 1);
    b.PushKey(key::kDown);
    b.PushKey(key::kEsc);
  });
  if (tz)
    setenv("TZ", saved_tz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(Shown(21, kDetailsRow, 40), "old.bul       4 bytes  Jan  5 1994 09:33");
}

TEST_F(FileChooserTest, EndsWithThreeOrFourAndTheChosenName) {
  struct Case {
    const char* what;
    std::function<void(test_support::ScriptedBackend&)> script;
    int result;
    std::string name;  // relative to the root; empty: not checked
  };
  const Case cases[] = {
      {"F10", [](ScriptedBackend& b) { b.PushKey(key::kF10); }, 3, "/NEWS.BUL"},
      {"Alt+O", [](ScriptedBackend& b) { b.PushKey(key::AltLetter('O')); }, 3, "/NEWS.BUL"},
      {"click on OK", [](ScriptedBackend& b) { b.PushClick(kOkCol + 2, kOkRow); }, 3, "/NEWS.BUL"},
      {"Enter on OK",
       [](ScriptedBackend& b) {
         Tabs(b, 3);
         b.PushKey(key::kEnter);
       },
       3, "/NEWS.BUL"},
      {"Enter on a file",
       [](ScriptedBackend& b) {
         Tabs(b, 1);
         b.PushKey(key::kDown);
         b.PushKey(key::kEnter);
       },
       3, "/old.bul"},
      {"double click on a file",
       [](ScriptedBackend& b) { b.PushDoubleClick(kFilesCol + 1, kListTop + 3); }, 3, "/Zeta.txt"},
      {"a picked file wins over a name left in the box",
       [](ScriptedBackend& b) {
         b.PushKey(key::kBackspace);
         b.PushKey(key::kBackspace);
         b.PushKey(key::kBackspace);
         b.PushText("OTHER.BUL");
         Tabs(b, 1);
         b.PushKey(key::kEnd);
         b.PushKey(key::kEnter);
       },
       3, "/Zeta.txt"},
      {"Esc", [](ScriptedBackend& b) { b.PushKey(key::kEsc); }, 4, ""},
      {"Alt+C", [](ScriptedBackend& b) { b.PushKey(key::AltLetter('C')); }, 4, ""},
      {"click on Cancel", [](ScriptedBackend& b) { b.PushClick(kOkCol, kCancelRow); }, 4, ""},
      {"Enter on Cancel",
       [](ScriptedBackend& b) {
         Tabs(b, 4);
         b.PushKey(key::kEnter);
       },
       4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backend_ = test_support::ScriptedBackend{};
    backend_.RecordFrames(true);
    EXPECT_EQ(RunChooser([&](ScriptedBackend& b) { c.script(b); }), c.result);
    if (!c.name.empty()) {
      EXPECT_EQ(chooser_->FileName(), root_ + c.name);
    }
    EXPECT_EQ(backend_.pending(), c.what == std::string("double click on a file") ? 1u : 0u);
  }
}

// F10, OK, Enter and a double click choose by one rule: a name in the name
// box, unless the operator has since picked in the file list.
TEST_F(FileChooserTest, EveryConfirmingKeyChoosesTheSameFile) {
  const std::pair<const char*, std::function<void(ScriptedBackend&)>> confirmers[] = {
      {"Enter", [](ScriptedBackend& b) { b.PushKey(key::kEnter); }},
      {"F10", [](ScriptedBackend& b) { b.PushKey(key::kF10); }},
      {"Alt+O", [](ScriptedBackend& b) { b.PushKey(key::AltLetter('O')); }},
      {"click on OK", [](ScriptedBackend& b) { b.PushClick(kOkCol + 2, kOkRow); }},
      {"double click on the highlighted file",
       [](ScriptedBackend& b) { b.PushDoubleClick(kFilesCol + 1, kListTop + 2); }},
  };
  const auto type_zeta = [](ScriptedBackend& b) {
    b.PushText("Zeta.txt");  // replaces the selected "*.*"
    Tabs(b, 1);
  };
  for (const auto& [what, confirm] : confirmers) {
    SCOPED_TRACE(what);
    // Typed, then moved to readme in the list: readme.
    EXPECT_EQ(RunChooser([&](ScriptedBackend& b) {
                type_zeta(b);
                b.PushKey(key::kDown);
                b.PushKey(key::kDown);
                confirm(b);
              }),
              3);
    EXPECT_EQ(chooser_->FileName(), root_ + "/readme");
    EXPECT_EQ(chooser_->name_text(), "*.*");

    // Typed, the file list focused but nothing picked: the typed name (a
    // double click picks the file it hits).
    const bool picks = std::string(what).starts_with("double");
    EXPECT_EQ(RunChooser([&](ScriptedBackend& b) {
                type_zeta(b);
                confirm(b);
              }),
              3);
    EXPECT_EQ(chooser_->FileName(), root_ + (picks ? "/readme" : "/Zeta.txt"));
  }
}

TEST_F(FileChooserTest, ATypedDirectoryIsOpenedByEveryConfirmingKey) {
  Dir("sub/deeper");
  const std::function<void(ScriptedBackend&)> confirmers[] = {
      [](ScriptedBackend& b) { b.PushKey(key::kEnter); },
      [](ScriptedBackend& b) { b.PushKey(key::kF10); },
      [](ScriptedBackend& b) { b.PushClick(kOkCol + 2, kOkRow); },
  };
  for (const std::string& typed :
       std::vector<std::string>{"sub", "sub/", "./sub", root_ + "/sub", "Arch/../sub"}) {
    for (const auto& confirm : confirmers) {
      SCOPED_TRACE(typed);
      EXPECT_EQ(RunChooser([&](ScriptedBackend& b) {
                  b.PushText(typed);
                  confirm(b);
                  b.PushKey(key::kEsc);
                }),
                4);
      EXPECT_EQ(chooser_->directory(), root_ + "/sub");
      EXPECT_EQ(chooser_->name_text(), "*.*");
      EXPECT_EQ(chooser_->files(), (std::vector<std::string>{"INNER.BUL"}));
    }
  }
  // Relative to the directory shown, as a directory in front of a mask is;
  // and from one without files.
  RunChooser(
      [](ScriptedBackend& b) {
        b.PushText("deeper");
        b.PushKey(key::kEnter);
        b.PushText("..");
        b.PushKey(key::kF10);
        b.PushKey(key::kEsc);
      },
      root_ + "/sub");
  EXPECT_EQ(chooser_->directory(), root_ + "/sub");
  EXPECT_EQ(backend_.beeps(), 0);
}

// Names on disk are UTF-8; the screen and the keyboard are code page 437.
TEST_F(FileChooserTest, NonAsciiNamesShowAsTheyAreTypedAndFindTheirFile) {
  File("caf\xC3\xA9.BUL", "x\r\n");   // café.BUL
  File("\xE4\xB8\xAD.BUL", "x\r\n");  // a character code page 437 lacks
  Dir("r\xC3\xA9pertoire");           // répertoire
  File("r\xC3\xA9pertoire/IN.BUL", "");

  RunChooser([](ScriptedBackend& b) { b.PushKey(key::kEsc); });
  EXPECT_EQ(Shown(kFilesCol, kListTop, 13), "caf\x82.BUL     ");
  EXPECT_EQ(Shown(kFilesCol, kListTop + 5, 13), "?.BUL        ");
  EXPECT_EQ(Shown(kDirsCol, kListTop + 3, 15), "[r\x82pertoire]   ");

  // Typed as shown (the keyboard's é is byte 0x82): the file on disk.
  EXPECT_EQ(RunChooser([](ScriptedBackend& b) {
              b.PushText("caf\x82.BUL");
              b.PushKey(key::kEnter);
            }),
            3);
  EXPECT_EQ(chooser_->FileName(), root_ + "/caf\xC3\xA9.BUL");

  // A mask of such characters, and "?" for one character of several bytes.
  RunChooser([](ScriptedBackend& b) {
    b.PushText("*\x82.*");
    b.PushKey(key::kEnter);
    b.PushKey(key::kEsc);
  });
  EXPECT_EQ(chooser_->files(), (std::vector<std::string>{"caf\xC3\xA9.BUL"}));
  EXPECT_EQ(chooser_->name_text(), "*\x82.*");
  RunChooser([](ScriptedBackend& b) {
    b.PushText("?.BUL");
    b.PushKey(key::kEnter);
    b.PushKey(key::kEsc);
  });
  EXPECT_EQ(chooser_->files(), (std::vector<std::string>{"\xE4\xB8\xAD.BUL"}));

  // The name that shows as "?" is picked by its real name.
  EXPECT_EQ(RunChooser([](ScriptedBackend& b) {
              Tabs(b, 1);
              b.PushKey(key::kEnd);
              b.PushKey(key::kEnter);
            }),
            3);
  EXPECT_EQ(chooser_->FileName(), root_ + "/\xE4\xB8\xAD.BUL");

  // A typed directory, and one in front of a mask.
  for (const char* typed : {"r\x82pertoire", "r\x82pertoire/*.BUL"}) {
    RunChooser([&](ScriptedBackend& b) {
      b.PushText(typed);
      b.PushKey(key::kEnter);
      b.PushKey(key::kEsc);
    });
    EXPECT_EQ(chooser_->directory(), root_ + "/r\xC3\xA9pertoire") << typed;
    EXPECT_EQ(chooser_->files(), (std::vector<std::string>{"IN.BUL"})) << typed;
    EXPECT_EQ(Shown(21, kDirectoryRow, static_cast<int>(root_.size()) + 11),
              root_ + "/r\x82pertoire");
  }
}

TEST_F(FileChooserTest, EnterInTheNameBox) {
  // A typed name is handed back in the directory shown, ../ as it stands.
  EXPECT_EQ(RunChooser([](ScriptedBackend& b) {
              b.PushKey(key::kBackspace);
              b.PushKey(key::kBackspace);
              b.PushKey(key::kBackspace);
              b.PushText("../OLD.BUL");
              b.PushKey(key::kEnter);
            }),
            3);
  EXPECT_EQ(chooser_->FileName(), root_ + "/../OLD.BUL");

  // A mask filters the files and keeps the chooser open.
  EXPECT_EQ(RunChooser([](ScriptedBackend& b) {
              b.PushKey(key::kHome);
              b.PushKey(key::kDel);
              b.PushKey(key::kDel);
              b.PushKey(key::kDel);
              b.PushText("*.BUL");
              b.PushKey(key::kEnter);
              b.PushKey(key::kEsc);
            }),
            4);
  EXPECT_EQ(chooser_->files(), (std::vector<std::string>{"NEWS.BUL", "old.bul"}));
  EXPECT_EQ(chooser_->name_text(), "*.BUL");
  EXPECT_EQ(Shown(kFilesCol, kListTop + 2, 13), std::string(13, ' '));

  // What is typed replaces the mask the chooser put in the name box, at the
  // start and after each change of mask.
  EXPECT_EQ(RunChooser([](ScriptedBackend& b) {
              b.PushText("*.BUL");
              b.PushKey(key::kEnter);
              b.PushText("../OLD.BUL");
              b.PushKey(key::kEnter);
            }),
            3);
  EXPECT_EQ(chooser_->files(), (std::vector<std::string>{"NEWS.BUL", "old.bul"}));
  EXPECT_EQ(chooser_->FileName(), root_ + "/../OLD.BUL");

  // A directory in front is taken from the shown one; its files, all of them.
  RunChooser([](ScriptedBackend& b) {
    b.PushKey(key::kBackspace);
    b.PushKey(key::kBackspace);
    b.PushKey(key::kBackspace);
    b.PushText("sub/");
    b.PushKey(key::kEnter);
    b.PushKey(key::kEsc);
  });
  EXPECT_EQ(chooser_->directory(), root_ + "/sub");
  EXPECT_EQ(chooser_->mask(), "*.*");
  EXPECT_EQ(chooser_->name_text(), "*.*");
  EXPECT_EQ(chooser_->files(), (std::vector<std::string>{"INNER.BUL"}));

  // A directory that is not there changes nothing but a beep.
  const int beeps = backend_.beeps();
  RunChooser([](ScriptedBackend& b) {
    b.PushKey(key::kBackspace);
    b.PushKey(key::kBackspace);
    b.PushKey(key::kBackspace);
    b.PushText("nowhere/*.BUL");
    b.PushKey(key::kEnter);
    b.PushKey(key::kEsc);
  });
  EXPECT_EQ(backend_.beeps(), beeps + 1);
  EXPECT_EQ(chooser_->directory(), root_);
  EXPECT_EQ(chooser_->mask(), "*.*");
  EXPECT_EQ(chooser_->name_text(), "nowhere/*.BUL");

  // A wildcard in the directory part alone makes the whole a mask too: that
  // directory's files that match the file part are listed.
  Dir("a*b");
  File("a*b/X.BUL", "");
  File("a*b/Y.BUL", "");
  RunChooser([](ScriptedBackend& b) {
    b.PushKey(key::kBackspace);
    b.PushKey(key::kBackspace);
    b.PushKey(key::kBackspace);
    b.PushText("a*b/X.BUL");
    b.PushKey(key::kEnter);
    b.PushKey(key::kEsc);
  });
  EXPECT_EQ(chooser_->directory(), root_ + "/a*b");
  EXPECT_EQ(chooser_->files(), (std::vector<std::string>{"X.BUL"}));
}

TEST_F(FileChooserTest, ChangesDirectoryByEnterAndDoubleClickWithoutChdir) {
  const std::string cwd = std::filesystem::current_path().string();
  RunChooser([this](ScriptedBackend& b) {
    Tabs(b, 2);
    b.PushKey(key::kEnd);  // [sub]
    b.PushKey(key::kEnter);
    b.PushKey(key::kEsc);
  });
  EXPECT_EQ(chooser_->directory(), root_ + "/sub");
  EXPECT_EQ(chooser_->directories(), (std::vector<std::string>{".."}));
  EXPECT_EQ(Shown(kFilesCol, kListTop, 13), "INNER.BUL    ");
  EXPECT_EQ(Shown(21, kDirectoryRow, static_cast<int>(root_.size()) + 4), root_ + "/sub");
  EXPECT_EQ(std::filesystem::current_path().string(), cwd);

  // "[..]" goes up; a single click only highlights.
  RunChooser(
      [](ScriptedBackend& b) {
        b.PushClick(kDirsCol + 1, kListTop);
        b.PushKey(key::kEsc);
      },
      root_ + "/sub");
  EXPECT_EQ(chooser_->directory(), root_ + "/sub");
  RunChooser(
      [](ScriptedBackend& b) {
        b.PushDoubleClick(kDirsCol + 1, kListTop);
        b.PushKey(key::kEsc);
      },
      root_ + "/sub");
  EXPECT_EQ(chooser_->directory(), root_);
  EXPECT_EQ(chooser_->files().size(), 4u);
  EXPECT_EQ(Shown(kDirsCol, kListTop + 3, 5), "[sub]");
  EXPECT_EQ(AttrShown(kDirsCol, kListTop + 3), 0x1F);  // the directory just left
  EXPECT_EQ(std::filesystem::current_path().string(), cwd);
}

TEST_F(FileChooserTest, RootHasNoParentEntryAndAPickThereHasOneSlash) {
  RunChooser([](ScriptedBackend& b) { b.PushKey(key::kEsc); }, "/");
  ASSERT_FALSE(chooser_->directories().empty());
  EXPECT_NE(chooser_->directories().front(), "..");
  if (!chooser_->files().empty()) {
    EXPECT_EQ(chooser_->FileName(), "/" + chooser_->files().front());
  }
}

TEST_F(FileChooserTest, NoFilesNeverEndsWithThree) {
  EXPECT_EQ(RunChooser(
                [](ScriptedBackend& b) {
                  b.PushKey(key::kBackspace);
                  b.PushKey(key::kBackspace);
                  b.PushKey(key::kBackspace);
                  b.PushText("NEWS.BUL");
                  b.PushKey(key::kEnter);  // a name without wildcards
                  Tabs(b, 1);
                  b.PushKey(key::kEnter);  // on "No Files"
                  b.PushDoubleClick(kFilesCol, kListTop);
                  b.PushKey(key::kF10);
                  b.PushKey(key::AltLetter('O'));
                  b.PushKey(key::kEsc);
                },
                root_ + "/empty"),
            4);
  EXPECT_EQ(Shown(kFilesCol, kListTop, 13), "No Files     ");
  EXPECT_EQ(backend_.beeps(), 4);
}

// The name box stands out from the window, focused or not, in the toolkit's
// own field colours and in the editor's; so do the lists.
TEST_F(FileChooserTest, TheNameBoxShowsOnTheWindowInEitherFieldColours) {
  for (const FieldColors& fields : {FieldColors{}, FieldColors{0x03, 0x70, 0x05, 0x05}}) {
    SCOPED_TRACE(testing::Message() << "active field 0x" << std::hex << int{fields.active});
    toolkit_.field_colors = fields;
    for (int tabs : {0, 1}) {
      RunChooser([&](ScriptedBackend& b) {
        Tabs(b, tabs);
        b.PushKey(key::kEsc);
      });
      const int ground = AttrShown(20, 19) >> 4;  // an empty cell inside the window
      EXPECT_EQ(AttrShown(18, 3) >> 4, ground);   // the frame
      EXPECT_EQ(AttrShown(21, 4) >> 4, ground);   // "Name:"
      const std::uint8_t field = tabs == 0 ? fields.active : fields.inactive;
      EXPECT_EQ(AttrShown(kNameCol, kNameRow), field);
      EXPECT_NE(field >> 4, ground);
      EXPECT_NE(AttrShown(kFilesCol, kListTop + 11) >> 4, ground);  // an empty list row
      EXPECT_NE(AttrShown(kOkCol, kOkRow) >> 4, ground);
    }
  }
  // Text stays legible on it.
  EXPECT_NE(AttrShown(21, 4) & 0x07, AttrShown(21, 4) >> 4);
}

TEST_F(FileChooserTest, FocusMovesInTableOrderAndWraps) {
  struct Case {
    int tabs;  // negative: Shift+Tab
    const char* focused;
  };
  const Case cases[] = {
      {0, "name"}, {1, "files"}, {2, "dirs"},    {3, "ok"},     {4, "cancel"}, {5, "help"},
      {6, "name"}, {-1, "help"}, {-2, "cancel"}, {-5, "files"}, {-6, "name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tabs);
    backend_ = test_support::ScriptedBackend{};
    backend_.RecordFrames(true);
    RunChooser([&](ScriptedBackend& b) {
      for (int i = 0; i < std::abs(c.tabs); ++i) b.PushKey(c.tabs > 0 ? key::kTab : key::kShiftTab);
      b.PushKey(key::kEsc);
    });
    const std::string f = c.focused;
    EXPECT_EQ(AttrShown(kFilesCol, kListTop) == 0x1F, f == "files");
    EXPECT_EQ(AttrShown(kDirsCol, kListTop) == 0x1F, f == "dirs");
    EXPECT_EQ(AttrShown(kOkCol, kOkRow) == 0x2F, f == "ok");
    EXPECT_EQ(AttrShown(kOkCol, kCancelRow) == 0x2F, f == "cancel");
    EXPECT_EQ(AttrShown(kOkCol, kHelpRow) == 0x2F, f == "help");
    EXPECT_EQ(AttrShown(kNameCol, kNameRow) == toolkit_.field_colors.active, f == "name");
  }
}

TEST_F(FileChooserTest, HelpOpensOverTheChooserAndClosesWithEscOrEnter) {
  const std::function<void(test_support::ScriptedBackend&)> openers[] = {
      [](ScriptedBackend& b) { b.PushKey(key::AltLetter('H')); },
      [](ScriptedBackend& b) { b.PushClick(kOkCol + 3, kHelpRow); },
      [](ScriptedBackend& b) {
        b.PushKey(key::kShiftTab);
        b.PushKey(key::kEnter);
      },
  };
  for (const auto& open : openers) {
    backend_ = test_support::ScriptedBackend{};
    backend_.RecordFrames(true);
    EXPECT_EQ(RunChooser([&](ScriptedBackend& b) {
                open(b);
                b.PushKey('x');  // ignored by the help window
                b.PushKey(key::kEsc);
                open(b);
                b.PushKey(key::kEnter);
                b.PushKey('Q');        // into the name box, which has the focus again
                b.PushKey(key::kEsc);  // now the chooser's
              }),
              4);
    EXPECT_EQ(chooser_->name_text(), "Q");
    EXPECT_EQ(backend_.last_frame().cursor_shape, CursorShape::kUnderline);
    EXPECT_EQ(backend_.last_frame().cursor_col, kNameCol + 1);
    EXPECT_TRUE(Showed(backend_, 16, 6, "\xDA" + std::string(16, '\xC4') + " File Load Help \xC4"));
    EXPECT_TRUE(Showed(backend_, 19, 8, "Type a file name or a file mask"));
    EXPECT_TRUE(Showed(backend_, 19, 11, "Or press Tab to move to the file list and"));
    // When it closed the chooser stood again as before.
    EXPECT_EQ(Shown(16, 6, 3), "..\xB3");
    EXPECT_EQ(Shown(kFilesCol, kListTop, 8), "NEWS.BUL");
  }
}

TEST_F(FileChooserTest, ADirectoryNameLongerThanTheListKeepsItsBracket) {
  Dir("a-directory-name-of-some-length");
  RunChooser([](ScriptedBackend& b) { b.PushKey(key::kEsc); });
  EXPECT_EQ(Shown(kDirsCol, kListTop + 1, 15), "[a-directory-n]");
  EXPECT_EQ(Shown(kDirsCol, kListTop + 2, 15), "[Arch]         ");
}

TEST_F(FileChooserTest, LongDirectoryScrollsAndKeepsEveryName) {
  for (int i = 0; i < 40; ++i) File("f" + std::string(i < 10 ? "0" : "") + std::to_string(i), "");
  RunChooser([this](ScriptedBackend& b) {
    Tabs(b, 1);
    b.PushKey(key::kEnd);
    b.PushKey(key::kEsc);
  });
  EXPECT_EQ(chooser_->files().size(), 44u);
  EXPECT_EQ(Shown(kFilesCol, kListTop + 11, 13), "Zeta.txt     ");
  EXPECT_EQ(chooser_->FileName(), root_ + "/Zeta.txt");

  RunChooser([](ScriptedBackend& b) {
    b.Push(Event::Mouse(EventKind::kWheelDown, kFilesCol + 2, kListTop + 5));
    b.PushKey(key::kEsc);
  });
  EXPECT_EQ(Shown(kFilesCol, kListTop, 13), "f03          ");
}

TEST_F(FileChooserTest, UnreadableDirectoryBeepsAndStays) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  Dir("locked");
  chmod((root_ + "/locked").c_str(), 0);
  RunChooser([this](ScriptedBackend& b) {
    Tabs(b, 2);
    b.PushKey(key::kDown);
    b.PushKey(key::kDown);
    b.PushKey(key::kDown);  // [locked]
    b.PushKey(key::kEnter);
    b.PushKey(key::kEsc);
  });
  chmod((root_ + "/locked").c_str(), 0700);
  EXPECT_EQ(backend_.beeps(), 1);
  EXPECT_EQ(chooser_->directory(), root_);
  EXPECT_EQ(chooser_->files().size(), 4u);
}

}  // namespace
}  // namespace chooser
