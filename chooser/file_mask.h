// chooser/: the file chooser, a layer above the toolkit (ui/), as it is the
// part of the screens that reads directories: its window, its view of a
// directory and its rules on names.
//
// The file chooser's rules on names, as plain functions: which names a mask
// lets through, what Enter in the name box does, and which name the chooser
// hands back. Paths use "/" as the separator.
#pragma once

#include <string>
#include <string_view>

namespace chooser {

// True when `name` matches the DOS-style `mask`, both spelt as the file
// system spells names (see ui::FileSystemName), ASCII letters compared without
// regard to case. "?" stands for exactly one character (one UTF-8 sequence,
// or one byte that is not part of one) and "*" for any run of characters,
// dots included, so the whole name is matched at once: in a
// name with several dots, "*.BUL" looks only at what follows the last dot
// ("ARCHIVE.OLD.BUL" matches) and "NEWS.*" only at the start ("NEWS.OLD.BUL"
// matches). A mask that ends in ".*" also matches a name without any dot, so
// "*.*" lets every name through. As in a Unix shell, a name that begins with
// a dot (a hidden file) is matched only by a mask that begins with a dot.
bool MatchesMask(std::string_view name, std::string_view mask);

// True when the text holds "*" or "?".
bool HasWildcard(std::string_view text);

// The name box's text split at its last "/": the directory in front, with
// that "/", and the file name after it.
struct SplitName {
  std::string directory;
  std::string file;
};
SplitName SplitAtLastSlash(std::string_view text);

// `path` taken relative to `base` unless it is absolute, with "." and ".."
// resolved by the letters of the path and no "/" at the end (except "/"
// itself). ".." of "/" is "/".
std::string ResolveDirectory(std::string_view base, std::string_view path);

// What Enter in the name box does with a text that is not a name to choose
// (one that is empty or holds a wildcard): the chooser goes to `directory`
// (the directory in front, taken relative to the shown one; the shown one
// when none is given), lists the files matching `mask` ("*.*" when the file
// part is empty) and puts the mask in the name box.
struct NameBoxAction {
  std::string directory;
  std::string mask;
  bool operator==(const NameBoxAction&) const = default;
};
NameBoxAction NameBoxEnter(std::string_view typed, std::string_view shown_directory);

// The name the chooser hands back: the name box's text when it is not empty
// and holds no wildcard, a relative one (./ and ../ included) taken in the
// shown directory; otherwise the shown directory and the highlighted file.
// The shown directory is followed by a "/" unless it already ends in one.
std::string ChosenName(std::string_view typed, std::string_view shown_directory,
                       std::string_view highlighted_file);

}  // namespace chooser
