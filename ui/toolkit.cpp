#include "ui/toolkit.h"

namespace ui {

Event Toolkit::WaitEvent() {
  if (!backend_->InputPending()) Present();
  return backend_->NextEvent();
}

}  // namespace ui
