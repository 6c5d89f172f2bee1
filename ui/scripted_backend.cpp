/*
 * Feeds queued events to the program in place of a real terminal and keeps a copy of the last
 * screen presented. An empty queue throws instead of waiting.
 */
#include "ui/scripted_backend.h"

namespace ui {

void ScriptedBackend::PushText(std::string_view text) {
  // The cast keeps bytes from 0x80 up positive: 0x82 becomes key 130.
  for (char c : text) PushKey(static_cast<unsigned char>(c));
}

void ScriptedBackend::PushClick(int col, int row) {
  Push(Event::Mouse(EventKind::kMouseDown, col, row));
  Push(Event::Mouse(EventKind::kMouseUp, col, row));
}

void ScriptedBackend::PushDoubleClick(int col, int row) {
  PushClick(col, row);
  // Only this second press carries the double-click flag.
  Push(Event::Mouse(EventKind::kMouseDown, col, row, true));
  Push(Event::Mouse(EventKind::kMouseUp, col, row));
}

void ScriptedBackend::Present(const Screen& screen) {
  ++presents_;
  last_frame_ = screen.Save();
  if (record_frames_) frames_.push_back(last_frame_);
}

Event ScriptedBackend::NextEvent() {
  if (events_.empty()) throw ScriptExhausted();
  Event e = events_.front();
  events_.pop_front();
  return e;
}

}  // namespace ui
