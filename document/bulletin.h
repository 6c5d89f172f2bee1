// document/: the bulletin, its line count, its .BUL file and its header labels.
//
// The one document: exactly 100 lines of at most 61 single-byte characters.
// A line is empty exactly when its length is 0; a line of blanks is not.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace document {

constexpr int kBulletinLines = 100;
constexpr int kLineWidth = 61;

struct Bulletin {
  // lines[0] is line 1. Every line holds at most kLineWidth bytes.
  std::array<std::string, kBulletinLines> lines;

  std::string& Line(int number) { return lines[static_cast<std::size_t>(number - 1)]; }
  const std::string& Line(int number) const { return lines[static_cast<std::size_t>(number - 1)]; }
  bool operator==(const Bulletin&) const = default;
};

// All 100 lines empty.
void ClearBulletin(Bulletin& bulletin);

// 0..100: the last non-empty line before the first run of 21 consecutive
// empty lines, lines past 100 counting as empty. It decides how many lines
// every writer emits.
int BulletinLineCount(const Bulletin& bulletin);

// Where a line longer than kLineWidth is broken, as the editor's word wrap
// breaks it: after the last space among its first kLineWidth characters (the
// space stays at the end of the first part), or after the kLineWidth-th
// character when there is none. The number of characters that stay.
std::size_t SplitPoint(std::string_view line);

// 0..100: the last line that is not empty, 0 when every line is. A .BUL file
// holds lines 1 to this one, so that no text below a run of empty lines is
// left out of it.
int LastTextLine(const Bulletin& bulletin);

}  // namespace document
