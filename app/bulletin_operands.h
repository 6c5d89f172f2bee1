// The bulletins that one operand of --generate names: a file names itself;
// a directory names every bulletin file in it, so that a board's whole
// directory is regenerated with one command (the systemd service does
// `wren-slate --generate .` in the board's directory).
#pragma once

#include <string>
#include <vector>

namespace app {

// Whether a file's name is a bulletin's for a directory operand: it ends in
// ".BUL" in any case and does not begin with a dot (a hidden file, or a
// temporary one of a replacement in progress).
bool IsBulletinFileName(const std::string& name);

struct NamedBulletins {
  std::vector<std::string> bulletins;
  // Files of a directory operand that are named as bulletins but hold the
  // program's own rescue or recovery copies (IsKeptTextFileName): drafts
  // that were never meant to be published.
  std::vector<std::string> kept_text;
};

// `operand` itself when it is not a directory; otherwise the path of every
// bulletin file (IsBulletinFileName) directly in it, not in its
// subdirectories, as operand + "/" + name, in byte order of the names, the
// rescue and recovery files set apart. Throws os::FileError (open) when the
// directory cannot be read.
NamedBulletins BulletinsNamedBy(const std::string& operand);

// True when `name` ends in ".ASC" or ".ANS" in any case: a display file,
// which is written and never read as a bulletin.
bool NamesADisplayFile(const std::string& name);

}  // namespace app
