#include "editor/undo_history.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace editor {
namespace {

// What a kept line and a kept step cost beyond their characters.
constexpr std::size_t kLineCost = sizeof(std::string);
constexpr std::size_t kStepCost = 128;

std::int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

UndoHistory::UndoHistory(MsClock clock, std::size_t limit_bytes)
    : clock_(clock ? std::move(clock) : MsClock(SteadyMs)), limit_(limit_bytes) {}

std::size_t UndoHistory::Cost(const Step& step) {
  std::size_t cost = kStepCost;
  for (const auto* lines : {&step.before, &step.after}) {
    for (const std::string& line : *lines) cost += kLineCost + line.size();
  }
  return cost;
}

void UndoHistory::Record(const Lines& before, const Lines& after, Place from, Place to,
                         char typed) {
  int first = 0;
  while (first < kLineCount && before[first] == after[first]) ++first;
  if (first == kLineCount) {
    EndTyping();
    return;
  }
  int last = kLineCount - 1;
  while (last > first && before[last] == after[last]) --last;
  Step step;
  step.first = first + 1;
  step.before.assign(before.begin() + first, before.begin() + last + 1);
  step.after.assign(after.begin() + first, after.begin() + last + 1);
  step.from = from;
  step.to = to;
  Push(std::move(step), typed);
}

void UndoHistory::RecordLine(int line, const std::string& before, const std::string& after,
                             Place from, Place to, char typed) {
  if (before == after) {
    EndTyping();
    return;
  }
  Push(Step{line, {before}, {after}, from, to}, typed);
}

void UndoHistory::Push(Step step, char typed) {
  // What was undone cannot be redone once the text changes otherwise.
  while (steps_.size() > done_) {
    bytes_ -= Cost(steps_.back());
    steps_.pop_back();
    typing_open_ = false;
  }
  const std::int64_t now = typed != 0 ? clock_() : 0;
  // The lines of the two steps must meet, for one step to hold both.
  const auto meets = [&step](const Step& open) {
    return step.first <= open.first + static_cast<int>(open.before.size()) &&
           open.first <= step.first + static_cast<int>(step.before.size());
  };
  const bool goes_on = typed != 0 && typing_open_ && !steps_.empty() &&
                       steps_.back().to == step.from && now - last_typed_ms_ < kTypingPauseMs &&
                       !(typed == ' ' && last_typed_ != ' ') && meets(steps_.back());
  if (goes_on) {
    // One step over the lines of both: before as the earlier one found
    // them, after as the later one left them.
    Step& open = steps_.back();
    bytes_ -= Cost(open);
    const int first = std::min(open.first, step.first);
    const int end = std::max(open.first + static_cast<int>(open.before.size()),
                             step.first + static_cast<int>(step.before.size()));
    std::vector<std::string> before;
    std::vector<std::string> after;
    for (int n = first; n < end; ++n) {
      const bool in_open = n >= open.first && n < open.first + static_cast<int>(open.before.size());
      const bool in_step = n >= step.first && n < step.first + static_cast<int>(step.before.size());
      // Every line is in one of them at least: their lines meet.
      const std::string& was = in_open ? open.before[static_cast<std::size_t>(n - open.first)]
                                       : step.before[static_cast<std::size_t>(n - step.first)];
      const std::string& is = in_step ? step.after[static_cast<std::size_t>(n - step.first)]
                                      : open.after[static_cast<std::size_t>(n - open.first)];
      before.push_back(was);
      after.push_back(is);
    }
    open.first = first;
    open.before = std::move(before);
    open.after = std::move(after);
    open.to = step.to;
    bytes_ += Cost(open);
  } else {
    bytes_ += Cost(step);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
  }
  typing_open_ = typed != 0;
  last_typed_ = typed;
  last_typed_ms_ = now;
  Trim();
}

void UndoHistory::Trim() {
  while (!steps_.empty() && bytes_ > limit_) {
    bytes_ -= Cost(steps_.front());
    steps_.pop_front();
    if (done_ > 0) --done_;
  }
  if (steps_.empty()) typing_open_ = false;
}

bool UndoHistory::Undo(Lines& lines, Place& cursor) {
  typing_open_ = false;
  if (done_ == 0) return false;
  const Step& step = steps_[--done_];
  for (std::size_t i = 0; i < step.before.size(); ++i) {
    LineAt(lines, step.first + static_cast<int>(i)) = step.before[i];
  }
  cursor = step.from;
  return true;
}

bool UndoHistory::Redo(Lines& lines, Place& cursor) {
  typing_open_ = false;
  if (done_ == steps_.size()) return false;
  const Step& step = steps_[done_++];
  for (std::size_t i = 0; i < step.after.size(); ++i) {
    LineAt(lines, step.first + static_cast<int>(i)) = step.after[i];
  }
  cursor = step.to;
  return true;
}

void UndoHistory::Clear() {
  steps_.clear();
  done_ = 0;
  bytes_ = 0;
  typing_open_ = false;
}

}  // namespace editor
