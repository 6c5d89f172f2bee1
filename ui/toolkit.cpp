#include "ui/toolkit.h"

namespace ui {

Event Toolkit::WaitEvent() {
  if (!typed_ahead_.empty()) {
    const Event event = typed_ahead_.front();
    typed_ahead_.pop_front();
    return event;
  }
  if (!backend_->InputPending()) backend_->Present(screen_);
  return backend_->NextEvent();
}

bool Toolkit::EscTypedMeanwhile() {
  // Bounded: a stream of input that never pauses must not hold the work.
  constexpr int kMostAtOnce = 256;
  for (int taken = 0; taken < kMostAtOnce; ++taken) {
    const std::optional<Event> event = backend_->PollEvent();
    if (!event) break;
    if (event->IsKey(key::kEsc)) {
      typed_ahead_.clear();
      return true;
    }
    typed_ahead_.push_back(*event);
  }
  return false;
}

}  // namespace ui
