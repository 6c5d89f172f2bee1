// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus, forms and the file chooser. It draws into the screen model and reads
// events from a Backend; it never talks to a terminal itself.
//
// The toolkit's file chooser: a modal window in which the operator picks a
// file from a list, types a name or a mask, moves between directories, asks
// for help or cancels.
//
// The window stands over screen columns 18 to 63 and rows 3 to 22, framed
// with a single line and titled " Choose a file ". Inside it (interior
// column, row):
//   1,3..: "Name:" on row 1, the name box on row 2 from column 3, 30 cells
//          shown, up to 75 characters, "*.*" at first;
//   3,3:   "Files:", the file list below it at columns 3-15, rows 4-15;
//   18,3:  "Directories:", the directory list at columns 18-32, rows 4-15;
//          each list has its scroll bar in the column right of it;
//   35,2 / 35,5 / 35,8: the OK, Cancel and Help buttons (Alt+O, Alt+C, Alt+H);
//   3,17:  the directory shown, cut from the left when too long;
//   3,18:  the highlighted file's size and time, or "Reading files..." and
//          "Sorting files..." while the lists are filled.
// Tab and Shift+Tab move the focus through the name box, the file list, the
// directory list, OK, Cancel and Help, wrapping at either end. The window
// stands on grey, or on blue when the field colours of the moment would hide
// the name box on grey (as the editor's do).
//
// Browsing reads directories by path: the process's current directory is
// never changed.
//
// Names are shown in code page 437 (DisplayName) and typed in it; a typed
// name or mask is spelt as the file system spells names (FileSystemName)
// before it meets one. The lists keep each entry's real name behind what
// they show, so a name with characters code page 437 lacks (shown as "?")
// can still be picked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit.h"
#include "ui/window.h"

namespace ui {

class FileChooser {
 public:
  // Starts in the process's current directory with the mask "*.*".
  FileChooser();
  // Starts in `directory`, an absolute path.
  explicit FileChooser(std::string directory);
  FileChooser(const FileChooser&) = delete;
  FileChooser& operator=(const FileChooser&) = delete;
  ~FileChooser();

  Window& window();

  // Runs until the operator confirms a file (3) or cancels (4: Esc, Cancel).
  // The window is removed, and the screen beneath restored, before it
  // returns.
  //
  // F10, OK, Enter on a name in the name box and Enter or a double click on
  // a file all confirm by one rule. When the name box holds a name (not
  // empty, without "*" or "?"), that name is the choice, unless it names a
  // directory (in the shown one, or ending in "/"): the chooser then
  // goes there, lists every file and keeps running. Otherwise the
  // highlighted file is the choice. Moving the highlight in the file list,
  // or clicking a file, is picking: a name in the name box gives way to the
  // mask, so that the file picked is the choice. While the file list is
  // empty the chooser never ends with 3. Enter in the name box on a mask
  // (or on nothing) applies it instead.
  int Run(Toolkit& toolkit);

  // The chosen name, as the file system spells it: the name box's text when
  // it holds a name, taken in the shown directory (ChosenName), else the
  // shown directory joined with the highlighted file. A typed name that
  // names nothing, but exactly one entry in another case ("beta.bul" typed
  // as "BETA.BUL"), gives that entry; it is what a directory typed is found
  // by too.
  std::string FileName() const;

  const std::string& directory() const;
  // As the file system spells it.
  const std::string& mask() const;
  // As typed and shown: code page 437.
  const std::string& name_text() const;
  const std::vector<std::string>& files() const;
  const std::vector<std::string>& directories() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace ui
