// chooser/: the file chooser, a layer above the toolkit (ui/), as it is the
// part of the screens that reads directories: its window, its view of a
// directory and its rules on names.
//
// The file chooser: a modal window in which the operator picks a
// file from a list, types a name or a mask, moves between directories, asks
// for help or cancels.
//
// Browsing reads directories by path: the process's current directory is
// never changed.
//
// Names are shown in code page 437 (ui::DisplayName) and typed in it; a typed
// name or mask is spelt as the file system spells names (ui::FileSystemName)
// before it meets one. The lists keep each entry's real name behind what
// they show, so a name with characters code page 437 lacks (shown as "?")
// can still be picked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit.h"
#include "ui/window.h"

namespace chooser {

class FileChooser {
 public:
  // Starts in the process's current directory with the mask "*.*".
  FileChooser();
  // Starts in `directory`, an absolute path.
  explicit FileChooser(std::string directory);
  FileChooser(const FileChooser&) = delete;
  FileChooser& operator=(const FileChooser&) = delete;
  ~FileChooser();

  ui::Window& window();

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
  int Run(ui::Toolkit& toolkit);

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

}  // namespace chooser
