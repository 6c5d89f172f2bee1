#include "document/bulletin.h"

namespace document {

void ClearBulletin(Bulletin& bulletin) {
  for (auto& line : bulletin.lines) line.clear();
}

int BulletinLineCount(const Bulletin& bulletin) {
  int line = 1;
  int empty_run = 0;
  while (empty_run < 21) {
    if (line <= kBulletinLines && !bulletin.Line(line).empty()) {
      empty_run = 0;
    } else {
      ++empty_run;
    }
    ++line;
  }
  return line - 22;
}

std::size_t SplitPoint(std::string_view line) {
  constexpr auto kWidth = static_cast<std::size_t>(kLineWidth);
  const std::size_t space = line.substr(0, kWidth).find_last_of(' ');
  return space == std::string_view::npos ? kWidth : space + 1;
}

int LastTextLine(const Bulletin& bulletin) {
  for (int number = kBulletinLines; number >= 1; --number) {
    if (!bulletin.Line(number).empty()) return number;
  }
  return 0;
}

}  // namespace document
