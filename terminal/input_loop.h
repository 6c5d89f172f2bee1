// terminal/: the terminal backend's parts (terminal_backend.h puts them
// together).
//
// The input loop: waits for what the terminal sends, or for a signal (the
// self-pipe), reads it and decodes it into the toolkit's events. Mouse
// events outside the 80 x 25 cells are dropped, except that a release or a
// drag is held to the nearest cell. While the terminal is too small for the
// screen nothing is taken but the key that leaves the notice (Ctrl+Q): the
// operator cannot see what the rest would do.
#pragma once

#include <optional>

#include "terminal/input_decoder.h"
#include "terminal/signals.h"
#include "ui/event.h"

namespace terminal {

class InputLoop {
 public:
  explicit InputLoop(const SignalCatcher& signals) : signals_(signals) {}

  enum class Wait {
    kTimeout,       // nothing came within the time
    kInput,         // bytes were read and decoded, or a signal woke the wait
    kEnded,         // end of file, hang-up or a read error
    kInBackground,  // a read from the background: the terminal is not the
                    // program's until the process is in the foreground again
  };
  // Waits up to `timeout_ms` (-1: for as long as it takes) and takes what
  // came. The mode reports among it are NextReport's.
  Wait WaitForInput(int timeout_ms);
  std::optional<InputDecoder::ModeReport> NextReport() { return decoder_.NextReport(); }
  void ExpectCursorReport() { decoder_.ExpectCursorReport(); }
  std::optional<InputDecoder::CursorReport> NextCursorReport() {
    return decoder_.NextCursorReport();
  }
  // Keys are read in a character set of one byte a character.
  void SetEightBit(const std::array<char32_t, 128>& high) { decoder_.SetEightBit(high); }

  // An unfinished sequence waits for the rest; silence for the escape delay
  // decides it (Silence).
  bool InSequence() const { return decoder_.Pending(); }
  void Silence() { decoder_.Timeout(); }

  // The next event, one taken ahead first; nothing when more input is
  // needed. `too_small`: the terminal shows the notice that it is too small.
  std::optional<ui::Event> Next(bool too_small);
  // Takes the next event ahead; whether there is one, or the notice's key
  // came.
  bool TakeAhead(bool too_small);
  // An event taken ahead, the notice's key or the end of input waits.
  bool Due() const { return ahead_.has_value() || quit_at_notice_ || ended_; }

  bool quit_at_notice() const { return quit_at_notice_; }
  bool ended() const { return ended_; }
  void SetEnded() { ended_ = true; }

 private:
  std::optional<ui::Event> TakeDecoded(bool too_small);

  const SignalCatcher& signals_;
  InputDecoder decoder_;
  std::optional<ui::Event> ahead_;  // taken by TakeAhead, due next
  bool quit_at_notice_ = false;     // the notice's key was pressed
  bool ended_ = false;              // end of file, hang-up or a read error seen
};

}  // namespace terminal
