#include "editor/wrap_rules.h"

#include <algorithm>

namespace editor {
namespace {

constexpr std::size_t kWidth = static_cast<std::size_t>(kWrapWidth);

}  // namespace

bool InsertLine(Lines& lines, int number, TextMark* mark) {
  const bool lost = !LineAt(lines, kLineCount).empty();
  for (int n = kLineCount; n > number; --n) LineAt(lines, n) = std::move(LineAt(lines, n - 1));
  LineAt(lines, number).clear();
  if (mark != nullptr && mark->line >= number) {
    if (mark->line == kLineCount) {
      mark->offset = 0;  // its line was dropped; keep the mark on the screen's last line
    } else {
      ++mark->line;
    }
  }
  return lost;
}

void DeleteLine(Lines& lines, int number, TextMark* mark) {
  for (int n = number; n < kLineCount; ++n) LineAt(lines, n) = std::move(LineAt(lines, n + 1));
  LineAt(lines, kLineCount).clear();
  if (mark != nullptr) {
    if (mark->line > number) {
      --mark->line;
    } else if (mark->line == number) {
      mark->offset = 0;
    }
  }
}

bool Split(Lines& lines, int i, std::string& c, std::string& f, TextMark* mark) {
  const std::size_t p = document::SplitPoint(c);
  bool lost = false;
  if (f.empty()) lost = InsertLine(lines, i + 1, mark);
  std::string tail = c.substr(p);
  c.resize(p);
  if (mark != nullptr) {
    if (mark->line == i && mark->offset > static_cast<int>(p)) {
      mark->line = i + 1;
      mark->offset -= static_cast<int>(p);
    } else if (mark->line == i + 1) {
      mark->offset += static_cast<int>(tail.size());
    }
  }
  f = tail + f;
  if (f.size() > kCarryCapacity) {
    lost = true;
    f.resize(kCarryCapacity);
    if (mark != nullptr && mark->line == i + 1) {
      mark->offset = std::min(mark->offset, static_cast<int>(kCarryCapacity));
    }
  }
  return lost;
}

void PullUp(Lines& lines, int i, std::string& c, std::string& f, TextMark* mark) {
  // Moves the first k characters of F to the end of C. A mark inside them,
  // or right after them, goes along: the moved text and the mark stay
  // together.
  auto move_front = [&](std::size_t k) {
    if (mark != nullptr && mark->line == i + 1) {
      if (mark->offset <= static_cast<int>(k)) {
        mark->line = i;
        mark->offset += static_cast<int>(c.size());
      } else {
        mark->offset -= static_cast<int>(k);
      }
    }
    c.append(f, 0, k);
    f.erase(0, k);
  };
  for (;;) {
    while (!f.empty() && f.front() == ' ' && c.size() < kWidth) move_front(1);
    if (c.size() >= kWidth) return;
    const std::size_t room = kWidth - c.size();
    const std::size_t space = f.find(' ');
    const std::size_t k = space == std::string::npos ? f.size() : space + 1;
    if (k == 0 || k > room) return;
    move_front(k);
    if (f.empty()) {
      DeleteLine(lines, i + 1, mark);
      f = LineAt(lines, i + 1);
    }
  }
}

bool RewrapFrom(Lines& lines, int first, TextMark* mark) {
  bool lost = false;
  int i = first;
  std::string c = LineAt(lines, i);
  std::string f = i < kLineCount ? LineAt(lines, i + 1) : std::string();
  while (i < kLineCount) {
    if (c.size() > kWidth) {
      lost = Split(lines, i, c, f, mark) || lost;
    } else if (!c.empty()) {
      PullUp(lines, i, c, f, mark);
    }
    LineAt(lines, i) = std::move(c);
    ++i;
    c = std::move(f);
    f = i < kLineCount ? LineAt(lines, i + 1) : std::string();
  }
  if (c.size() > kWidth) {
    lost = true;
    c.resize(kWidth);
    if (mark != nullptr && mark->line == kLineCount) {
      mark->offset = std::min(mark->offset, kWrapWidth);
    }
  }
  LineAt(lines, kLineCount) = std::move(c);
  return lost;
}

}  // namespace editor
