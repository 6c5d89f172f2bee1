// A backend for tests: events come from a script, frames are kept in memory.
// Running out of events throws ScriptExhausted so that a test fails with a
// clear message instead of hanging.
#pragma once

#include <deque>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ui/backend.h"

namespace test_support {

class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("scripted backend: the script ran out of events") {}
};

class ScriptedBackend : public ui::Backend {
 public:
  ScriptedBackend() = default;

  void Push(const ui::Event& event) { events_.push_back(event); }
  void PushKey(int code) { Push(ui::Event::Key(code)); }
  // Each byte of `text` as a plain key.
  void PushText(std::string_view text);
  // Press and release of the left button at one cell.
  void PushClick(int col, int row);
  void PushDoubleClick(int col, int row);
  std::size_t pending() const { return events_.size(); }

  void Present(const ui::Screen& screen) override;
  ui::Event NextEvent() override;
  // Every scripted event counts as typed already.
  std::optional<ui::Event> PollEvent() override;
  void Beep() override { ++beeps_; }
  // A display without colours, for the toolkit made after this is set.
  void SetMonochrome(bool on) { monochrome_ = on; }
  bool Monochrome() const override { return monochrome_; }
  void SetPasteMarked(bool on) override { paste_marked_ = on; }
  // Whether pastes were to come marked when each event was taken, in order.
  const std::vector<bool>& paste_marked_at_events() const { return paste_marked_at_; }
  bool paste_marked() const { return paste_marked_; }
  // A terminal of 24 rows: 2.
  void SetFirstRowShown(int row) { first_row_shown_ = row; }
  int FirstRowShown() const override { return first_row_shown_; }

  // When set, every presented frame is kept: frames()[i] is the screen as
  // it stood when event i was taken (every wait presents first).
  void RecordFrames(bool on) { record_frames_ = on; }
  const std::vector<ui::ScreenImage>& frames() const { return frames_; }

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  // The frame given to the last Present.
  const ui::ScreenImage& last_frame() const { return last_frame_; }

 private:
  std::deque<ui::Event> events_;
  int beeps_ = 0;
  int presents_ = 0;
  ui::ScreenImage last_frame_{};
  bool record_frames_ = false;
  bool monochrome_ = false;
  bool paste_marked_ = false;
  std::vector<bool> paste_marked_at_;
  int first_row_shown_ = 1;
  std::vector<ui::ScreenImage> frames_;
};

}  // namespace test_support
