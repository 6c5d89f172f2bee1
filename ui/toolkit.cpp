#include "ui/toolkit.h"

namespace ui {

Event Toolkit::WaitEvent() {
  backend_->Present(screen_);
  return backend_->NextEvent();
}

}  // namespace ui
