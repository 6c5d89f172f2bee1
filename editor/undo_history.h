// editor/: the editing screen and the word-wrapping field.
//
// The editor's undo and redo: the changes made to the bulletin's lines, each
// kept as the lines it changed, before and after, with the cursor before
// and after, as plain data.
//
// Steps. Every change is one step, but typing is grouped as nano groups it:
// characters typed one after another are one step until the cursor moves
// (any key that is not a typed character, a click, a paste), a space follows
// a word (the space starts the next step), or the typing pauses for
// kTypingPauseMs.
//
// Memory. The steps are kept in at most kDefaultLimitBytes, counted as the
// characters of the lines they hold plus a fixed cost for each line and each
// step; past it the oldest steps go. A limit of 0 keeps no step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "editor/wrap_rules.h"

namespace editor {

class UndoHistory {
 public:
  using MsClock = std::function<std::int64_t()>;
  static constexpr std::size_t kDefaultLimitBytes = 1024 * 1024;
  static constexpr std::int64_t kTypingPauseMs = 1000;

  // `clock` (milliseconds on any steady scale) tells a pause in the typing;
  // it defaults to the process's steady clock.
  explicit UndoHistory(MsClock clock = {}, std::size_t limit_bytes = kDefaultLimitBytes);

  // What the history keeps of where the cursor stood.
  struct Place {
    TextMark mark;  // the cursor's line and 0-based column
    bool operator==(const Place&) const = default;
  };

  // The lines `before` became `after` (both the whole 100 lines as the text
  // stood, the line under the cursor included), the cursor moving from
  // `from` to `to`. `typed` is the character typed when the change was that
  // alone; 0 for any other. Nothing is kept when the lines are the same.
  // Takes back nothing that was undone: what could be redone is gone.
  void Record(const Lines& before, const Lines& after, Place from, Place to, char typed = 0);
  // The same for a change of line `line` alone.
  void RecordLine(int line, const std::string& before, const std::string& after, Place from,
                  Place to, char typed = 0);

  // The cursor moved, or anything else that ends a run of typing happened.
  void EndTyping() { typing_open_ = false; }

  // Takes the last step back on `lines`; the place the cursor goes to, or
  // false when there is nothing to undo.
  bool Undo(Lines& lines, Place& cursor);
  // Makes the last step undone again; false when there is none.
  bool Redo(Lines& lines, Place& cursor);

  // A new bulletin (New, Load): no step.
  void Clear();
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // The memory the steps count for, as the limit counts it.
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return steps_.size(); }

 private:
  struct Step {
    int first = 1;  // the number of the first line changed
    std::vector<std::string> before;
    std::vector<std::string> after;  // as many as before
    Place from;
    Place to;
  };
  static std::size_t Cost(const Step& step);
  void Push(Step step, char typed);
  void Trim();

  MsClock clock_;
  std::size_t limit_;
  std::deque<Step> steps_;
  std::size_t done_ = 0;  // steps_[0, done_) are in the text
  std::size_t bytes_ = 0;
  bool typing_open_ = false;  // the last step is typing that may go on
  char last_typed_ = 0;
  std::int64_t last_typed_ms_ = 0;
};

}  // namespace editor
