// terminal/input/: the terminal backend's parts (terminal_backend.h puts
// them together).
//
// The input loop: waits for what the terminal sends, or for a signal (the
// self-pipe), reads it and decodes it into the toolkit's events. A mouse
// event's row is the screen's (the terminal's row 1 shows the screen's
// first row, SetFirstRow); mouse events outside the cells shown are dropped,
// except that a release or a drag is held to the nearest cell. While the terminal is too small for
// the screen nothing is taken but the key that leaves the notice (Ctrl+Q): the operator cannot see
// what the rest would do. Ctrl+L, in any screen, asks for the screen to be painted anew
// (TakeRepaint) and is no event.
#pragma once

#include <optional>
#include <utility>

#include "terminal/input/input_decoder.h"
#include "terminal/signals.h"
#include "ui/event.h"

namespace terminal {

class InputLoop {
 public:
  // An ESC, or a key's sequence, waits `escape_delay_ms` for its next byte.
  InputLoop(const SignalCatcher& signals, int escape_delay_ms)
      : signals_(signals), decoder_({}, escape_delay_ms) {}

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
  // decides it (Silence). The milliseconds of silence still wanted, -1 while
  // nothing waits.
  int MsUntilSilence() const { return decoder_.MsUntilTimeout(); }
  void Silence() { decoder_.Timeout(); }

  // The next event, one taken ahead first; nothing when more input is
  // needed. `too_small`: the terminal shows the notice that it is too small.
  std::optional<ui::Event> Next(bool too_small);
  // Takes the next event ahead; whether there is one, or the notice's key
  // came.
  bool TakeAhead(bool too_small);
  // An event taken ahead, the notice's key or the end of input waits.
  bool Due() const { return ahead_.has_value() || quit_at_notice_ || ended_; }
  // The last read filled the whole buffer, so more input may be waiting.
  // After a shorter one the terminal had no more at that moment: whoever
  // would ask it again at once (for a burst to be drawn as one frame) can
  // take that for the answer, a system call less for every key.
  bool MoreMayWait() const { return read_filled_; }

  // Ctrl+L came: the whole screen is to be painted anew from the model, as
  // in nano, less and vim. It is no key of the toolkit's and is not handed
  // on. Reading it clears it.
  bool TakeRepaint() { return std::exchange(repaint_due_, false); }
  bool repaint_due() const { return repaint_due_; }

  // The screen's row that the terminal's row 1 shows: 2 on a terminal of 24
  // rows, 1 otherwise.
  void SetFirstRow(int row) { first_row_ = row; }

  bool quit_at_notice() const { return quit_at_notice_; }
  bool ended() const { return ended_; }
  void SetEnded() { ended_ = true; }

 private:
  std::optional<ui::Event> TakeDecoded(bool too_small);

  const SignalCatcher& signals_;
  InputDecoder decoder_;
  std::optional<ui::Event> ahead_;  // taken by TakeAhead, due next
  bool quit_at_notice_ = false;     // the notice's key was pressed
  bool repaint_due_ = false;        // Ctrl+L was pressed
  bool ended_ = false;              // end of file, hang-up or a read error seen
  bool read_filled_ = false;
  int first_row_ = 1;
};

}  // namespace terminal
