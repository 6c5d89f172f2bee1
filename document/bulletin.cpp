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

Bulletin FirstLines(const Bulletin& bulletin, int count) {
  Bulletin first;
  for (int number = 1; number <= count; ++number) first.Line(number) = bulletin.Line(number);
  return first;
}

}  // namespace document
