// The terminal input decoder on any bytes, with pauses and the passing of
// time taken from the input too. What comes out must be keys and mouse
// events the program knows; a pause settles whatever was waiting; a
// printable character typed while nothing waits comes out at once as
// itself, so junk before it can never swallow typed text.
#include "terminal/input/input_decoder.h"

#include <cstdint>
#include <optional>

#include "fuzz_support.h"
#include "ui/event.h"
#include "ui/keys.h"

namespace {

void CheckEvent(const ui::Event& event) {
  if (event.kind == ui::EventKind::kKey) {
    FUZZ_CHECK(event.key > 0 && event.key < ui::key::kMouseLeft);
    FUZZ_CHECK(!event.double_click);
  } else {
    FUZZ_CHECK(event.key == ui::key::kMouseLeft);
    FUZZ_CHECK(event.col >= 1 && event.row >= 1);
    FUZZ_CHECK(!event.double_click || event.kind == ui::EventKind::kMouseDown);
  }
}

int Drain(terminal::InputDecoder& decoder, std::optional<ui::Event>* first = nullptr) {
  int count = 0;
  while (const std::optional<ui::Event> event = decoder.Next()) {
    CheckEvent(*event);
    if (count == 0 && first) *first = event;
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  std::int64_t now = 0;
  terminal::InputDecoder decoder([&now] { return now; });
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op >= 0xF0 && op <= 0xF7) {
      decoder.Timeout();
      Drain(decoder);
      FUZZ_CHECK(!decoder.Pending());
      continue;
    }
    if (op >= 0xF8 && op <= 0xFB) {
      now += 10 * input.Byte();
      continue;
    }
    // Bytes from 0xF0 up come through an escape of their own.
    const std::uint8_t byte = op >= 0xFC ? input.Byte() : op;
    const bool settled = !decoder.Pending();
    decoder.Add(byte);
    std::optional<ui::Event> first;
    const int count = Drain(decoder, &first);
    if (settled && byte >= 0x20 && byte < 0x7F) {
      FUZZ_CHECK(count == 1 && first->IsKey(byte));
      FUZZ_CHECK(!decoder.Pending());
    }
  }
  decoder.Timeout();
  Drain(decoder);
  FUZZ_CHECK(!decoder.Pending());
  return 0;
}
