#include "support/scripted_backend.h"

namespace test_support {

void ScriptedBackend::PushText(std::string_view text) {
  for (char c : text) PushKey(static_cast<unsigned char>(c));
}

void ScriptedBackend::PushClick(int col, int row) {
  Push(ui::Event::Mouse(ui::EventKind::kMouseDown, col, row));
  Push(ui::Event::Mouse(ui::EventKind::kMouseUp, col, row));
}

void ScriptedBackend::PushDoubleClick(int col, int row) {
  PushClick(col, row);
  Push(ui::Event::Mouse(ui::EventKind::kMouseDown, col, row, true));
  Push(ui::Event::Mouse(ui::EventKind::kMouseUp, col, row));
}

void ScriptedBackend::Present(const ui::Screen& screen) {
  ++presents_;
  last_frame_ = screen.Save();
  if (record_frames_) frames_.push_back(last_frame_);
}

ui::Event ScriptedBackend::NextEvent() {
  if (events_.empty()) throw ScriptExhausted();
  paste_marked_at_.push_back(paste_marked_);
  ui::Event e = events_.front();
  events_.pop_front();
  return e;
}

std::optional<ui::Event> ScriptedBackend::PollEvent() {
  if (events_.empty()) return std::nullopt;
  return NextEvent();
}

}  // namespace test_support
