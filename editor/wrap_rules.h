// editor/: the editing screen and the word-wrapping field.
//
// The word-wrap rules of the editor, as plain functions on the bulletin's 100
// lines. A run of non-empty lines is one paragraph; an empty line ends it.
//
// Every function that can drop text reports it by returning true ("lost"):
// a non-empty line 100 pushed off by an inserted line, a carried tail cut at
// 255 characters, or line 100 cut back to the wrap width. The editor uses
// this to refuse an edit that would lose text; the functions themselves carry
// out the rule as it stands.
//
// A TextMark follows one position in the text through the rules, so that the
// cursor stays with the characters it stood between.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "document/bulletin.h"

namespace editor {

constexpr int kWrapWidth = document::kLineWidth;      // W
constexpr int kLineCount = document::kBulletinLines;  // N
// A line carried down by a split holds at most this many characters.
constexpr std::size_t kCarryCapacity = 255;

using Lines = std::array<std::string, document::kBulletinLines>;

// A position between characters: before character `offset` (0-based) of line
// `line` (1..100); offset == length is the end of the line.
struct TextMark {
  int line = 1;
  int offset = 0;
  bool operator==(const TextMark&) const = default;
};

// Line `number` of `lines` (1-based).
inline std::string& LineAt(Lines& lines, int number) {
  return lines[static_cast<std::size_t>(number - 1)];
}
inline const std::string& LineAt(const Lines& lines, int number) {
  return lines[static_cast<std::size_t>(number - 1)];
}

// An empty line is inserted at `number`: lines number..99 move down one place
// and line 100 is dropped. Returns true when the dropped line held text.
bool InsertLine(Lines& lines, int number, TextMark* mark = nullptr);

// Line `number` is removed: the lines below move up and line 100 becomes
// empty. Nothing is lost.
void DeleteLine(Lines& lines, int number, TextMark* mark = nullptr);

// The split of `current` (line `number`, longer than W) against `following`
// (line number + 1): the current line keeps its first p characters, p being
// the last space at a position 1..min(W, length - 1) or W when there is
// none; the rest is put in front of the following line (cut at 255
// characters). An empty following line gets a fresh empty line inserted at
// number + 1 first. `current` and `following` are the working copies of the
// two lines; their slots in `lines` are not read.
bool Split(Lines& lines, int number, std::string& current, std::string& following,
           TextMark* mark = nullptr);

// Pull-up of words from `following` into a non-empty `current` (line
// `number`) of at most W characters: leading spaces of the following line
// move one by one while the current one is shorter than W, then the first
// word of the following line with its trailing space (or all of it) moves
// when it fits, appended with no separator. A following line emptied by a
// moved word is removed and the next line becomes the following one.
// Repeats until nothing more moves.
void PullUp(Lines& lines, int number, std::string& current, std::string& following,
            TextMark* mark = nullptr);

// The re-wrap from line `first` down to line 100: each line is split when
// longer than W, otherwise (when not empty) pulls up from its follower, and
// is stored; line 100 keeps its first W characters. From line 1 on a
// bulletin of lines no longer than W, it fills every paragraph and changes
// nothing when run again.
bool RewrapFrom(Lines& lines, int first, TextMark* mark = nullptr);
inline bool RewrapAll(Lines& lines) { return RewrapFrom(lines, 1); }

}  // namespace editor
