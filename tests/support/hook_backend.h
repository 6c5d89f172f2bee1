// A scripted backend that runs a hook when the shell waits for the event of
// a given index (counted from 0 across the whole script): the place for a
// test to look at the screen, or to change the world, at that moment.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "support/scripted_backend.h"

namespace test_support {

class HookBackend : public test_support::ScriptedBackend {
 public:
  void At(int index, std::function<void()> hook) { hooks_[index] = std::move(hook); }
  ui::Event NextEvent() override {
    if (const auto it = hooks_.find(taken_); it != hooks_.end()) it->second();
    ++taken_;
    return ScriptedBackend::NextEvent();
  }
  int taken() const { return taken_; }

 private:
  std::map<int, std::function<void()>> hooks_;
  int taken_ = 0;
};

}  // namespace test_support
