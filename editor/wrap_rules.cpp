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

bool Split(Lines& lines, int number, std::string& current, std::string& following, TextMark* mark) {
  const std::size_t split_at = document::SplitPoint(current);
  bool lost = false;
  if (following.empty()) lost = InsertLine(lines, number + 1, mark);
  std::string tail = current.substr(split_at);
  current.resize(split_at);
  if (mark != nullptr) {
    if (mark->line == number && mark->offset > static_cast<int>(split_at)) {
      mark->line = number + 1;
      mark->offset -= static_cast<int>(split_at);
    } else if (mark->line == number + 1) {
      mark->offset += static_cast<int>(tail.size());
    }
  }
  following = tail + following;
  if (following.size() > kCarryCapacity) {
    lost = true;
    following.resize(kCarryCapacity);
    if (mark != nullptr && mark->line == number + 1) {
      mark->offset = std::min(mark->offset, static_cast<int>(kCarryCapacity));
    }
  }
  return lost;
}

void PullUp(Lines& lines, int number, std::string& current, std::string& following,
            TextMark* mark) {
  // Moves the first `count` characters of the following line to the end of
  // the current one. A mark inside them, or right after them, goes along:
  // the moved text and the mark stay together.
  auto move_front = [&](std::size_t count) {
    if (mark != nullptr && mark->line == number + 1) {
      if (mark->offset <= static_cast<int>(count)) {
        mark->line = number;
        mark->offset += static_cast<int>(current.size());
      } else {
        mark->offset -= static_cast<int>(count);
      }
    }
    current.append(following, 0, count);
    following.erase(0, count);
  };
  for (;;) {
    while (!following.empty() && following.front() == ' ' && current.size() < kWidth) move_front(1);
    if (current.size() >= kWidth) return;
    const std::size_t room = kWidth - current.size();
    const std::size_t space = following.find(' ');
    const std::size_t word = space == std::string::npos ? following.size() : space + 1;
    if (word == 0 || word > room) return;
    move_front(word);
    if (following.empty()) {
      DeleteLine(lines, number + 1, mark);
      following = LineAt(lines, number + 1);
    }
  }
}

bool RewrapFrom(Lines& lines, int first, TextMark* mark) {
  bool lost = false;
  int number = first;
  std::string current = LineAt(lines, number);
  std::string following = number < kLineCount ? LineAt(lines, number + 1) : std::string();
  while (number < kLineCount) {
    if (current.size() > kWidth) {
      lost = Split(lines, number, current, following, mark) || lost;
    } else if (!current.empty()) {
      PullUp(lines, number, current, following, mark);
    }
    LineAt(lines, number) = std::move(current);
    ++number;
    current = std::move(following);
    following = number < kLineCount ? LineAt(lines, number + 1) : std::string();
  }
  if (current.size() > kWidth) {
    lost = true;
    current.resize(kWidth);
    if (mark != nullptr && mark->line == kLineCount) {
      mark->offset = std::min(mark->offset, kWrapWidth);
    }
  }
  LineAt(lines, kLineCount) = std::move(current);
  return lost;
}

}  // namespace editor
