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
// directory list, OK, Cancel and Help, wrapping at either end.
//
// Browsing reads directories by path: the process's current directory is
// never changed.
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

  // Runs until the operator confirms a file (3: F10, OK, Enter or a double
  // click on a file, Enter in the name box on a name without "*" or "?") or
  // cancels (4: Esc, Cancel). While the file list is empty it never ends
  // with 3. The window is removed, and the screen beneath restored, before
  // it returns.
  int Run(Toolkit& toolkit);

  // The chosen name: the name box's text as typed when it is not empty and
  // holds no wildcard, else the shown directory joined with the highlighted
  // file. A file picked in the list itself (Enter, double click) puts the
  // mask back in the name box, so that the pick is what comes back.
  std::string FileName() const;

  const std::string& directory() const;
  const std::string& mask() const;
  const std::string& name_text() const;
  const std::vector<std::string>& files() const;
  const std::vector<std::string>& directories() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace ui
