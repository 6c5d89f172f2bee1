// The memory the editor's undo history takes: 10,000 keys typed into a new
// bulletin (the 2,000 characters of bench/prose.txt typed and then taken
// back with Backspace, two and a half times over), with the history and
// without it. Prints "name value" lines: the heap in use after the keys
// (glibc's mallinfo2: what malloc has handed out and not had back), the
// history's own count of its bytes, and its steps.
//
//   bench_undo_memory PROSE_FILE

#include <malloc.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>

#include "document/bulletin.h"
#include "editor/edit_bulletin.h"
#include "editor/undo_history.h"
#include "ui/backend.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr int kKeys = 10000;

class KeysBackend : public ui::Backend {
 public:
  explicit KeysBackend(std::deque<int> keys) : keys_(std::move(keys)) {}
  void Present(const ui::Screen&) override {}
  ui::Event NextEvent() override {
    if (keys_.empty()) return ui::Event::Key(ui::key::kF10);
    const int key = keys_.front();
    keys_.pop_front();
    return ui::Event::Key(key);
  }
  void Beep() override { ++beeps; }
  bool InputPending() override { return !keys_.empty(); }
  int beeps = 0;

 private:
  std::deque<int> keys_;
};

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

std::deque<int> TypedKeys(const std::string& prose) {
  std::deque<int> keys;
  while (keys.size() < kKeys) {
    for (const char c : prose) {
      if (keys.size() == kKeys) break;
      keys.push_back(c == '\n' ? ui::key::kEnter : static_cast<unsigned char>(c));
    }
    for (std::size_t i = 0; i < prose.size() && keys.size() < kKeys; ++i) {
      keys.push_back(ui::key::kBackspace);
    }
  }
  return keys;
}

struct Figures {
  std::size_t heap = 0;
  std::size_t history_bytes = 0;
  std::size_t steps = 0;
  int beeps = 0;
};

Figures Run(const std::string& prose, bool with_history) {
  const std::size_t heap_before = HeapInUse();
  Figures figures;
  {
    KeysBackend backend(TypedKeys(prose));
    ui::Toolkit toolkit(backend);
    document::Bulletin bulletin;
    editor::UndoHistory history;
    editor::EditBulletin(
        toolkit, bulletin, "The Lantern Hollow Board",
        [] {
          return os::CalendarDate{1994, 1, 5};
        },
        {}, with_history ? &history : nullptr);
    figures.heap = HeapInUse() - heap_before;
    figures.history_bytes = history.bytes();
    figures.steps = history.size();
    figures.beeps = backend.beeps;
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_undo_memory PROSE_FILE\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::string prose((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!prose.empty() && prose.back() == '\n') prose.pop_back();
  if (prose.empty()) {
    std::fprintf(stderr, "bench_undo_memory: no text in %s\n", argv[1]);
    return 1;
  }
  const Figures without = Run(prose, false);
  const Figures with = Run(prose, true);
  std::printf("undo_heap_without_kib %.1f\n", static_cast<double>(without.heap) / 1024);
  std::printf("undo_heap_with_kib %.1f\n", static_cast<double>(with.heap) / 1024);
  std::printf("undo_history_kib %.1f\n", static_cast<double>(with.history_bytes) / 1024);
  std::printf("undo_steps %zu\n", with.steps);
  std::printf("undo_beeps %d\n", with.beeps);
  return 0;
}
