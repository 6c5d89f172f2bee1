/*
 * Hands out events, presenting the screen first when no input waits.
 */
#include "ui/toolkit.h"

namespace ui {

Event Toolkit::WaitEvent() {
  if (!backend_->InputPending()) backend_->Present(screen_);
  return backend_->NextEvent();
}

}  // namespace ui
