// The terminal backend on a real pseudo-terminal: a child process runs the
// backend with the pty as its terminal; the test drives the other end. The
// child reports each step on its terminal so the test never guesses timing.
#include "terminal/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/keys.h"
#include "ui/toolkit.h"

namespace terminal {
namespace {

constexpr auto kDeadline = std::chrono::seconds(60);  // only a fault runs into it

// Written by the child straight to its terminal once it is ready for input.
void Mark(const std::string& what) {
  const std::string text = "<<" + what + ">>";
  [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
}

class PtyChild {
 public:
  // Forks a child whose terminal is a new pty of 80 x `rows` and runs `body`
  // in it; its result is the child's exit code.
  explicit PtyChild(const std::function<int()>& body, int rows = 25) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      int code = 99;
      try {
        code = body();
      } catch (...) {
        code = 98;
      }
      _exit(code);
    }
    start_ = std::chrono::steady_clock::now();
  }
  ~PtyChild() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads the child's output until `text` has appeared in it.
  bool WaitFor(const std::string& text) {
    while (output_.find(text, seen_) == std::string::npos) {
      if (!ReadSome()) return false;
    }
    seen_ = output_.find(text, seen_) + text.size();
    return true;
  }

  // The terminal's modes, as the child's side has them.
  termios Modes() const {
    termios mode{};
    tcgetattr(master_, &mode);
    return mode;
  }
  void SetModes(const termios& mode) { tcsetattr(master_, TCSANOW, &mode); }

  void HangUp() {
    close(master_);
    master_ = -1;
  }

  // The child's exit code, -1 after the deadline or a death by signal.
  int Wait() {
    while (!exited_) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        exited_ = true;
        // What the child wrote just before it ended may still wait in the
        // pty: seen only now, between a read and waitpid.
        while (master_ >= 0) {
          pollfd fd{master_, POLLIN, 0};
          char buffer[4096];
          if (poll(&fd, 1, 0) <= 0) break;
          const ssize_t n = read(master_, buffer, sizeof buffer);
          if (n <= 0) break;
          output_.append(buffer, static_cast<std::size_t>(n));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (master_ >= 0) {
        ReadSome();
      } else if (Expired()) {
        return -1;
      } else {
        poll(nullptr, 0, 20);
      }
      if (Expired()) return -1;
    }
    return -1;
  }

  const std::string& output() const { return output_; }

 private:
  bool Expired() const { return std::chrono::steady_clock::now() - start_ > kDeadline; }

  bool ReadSome() {
    if (Expired()) return false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
      if (n <= 0) poll(nullptr, 0, 20);  // the child has gone; keep the deadline
    }
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::string output_;
  std::size_t seen_ = 0;
  std::chrono::steady_clock::time_point start_;
};

TEST(TerminalBackendTest, DecodesWhatTheTerminalSendsAndHoldsTheMouseToTheScreen) {
  PtyChild child([] {
    TerminalBackend terminal;
    Mark("ready");
    const ui::Event ctrl_pgup = terminal.NextEvent();
    if (!ctrl_pgup.IsKey(ui::key::kCtrlPgUp)) return 1;
    Mark("1");
    const ui::Event esc = terminal.NextEvent();  // ESC and then silence
    if (!esc.IsKey(ui::key::kEsc)) return 2;
    Mark("2");
    // A press outside the 80 x 25 cells is dropped; a drag there is held to
    // the nearest cell.
    const ui::Event drag = terminal.NextEvent();
    if (drag.kind != ui::EventKind::kMouseDrag || drag.col != 80 || drag.row != 25) return 3;
    const ui::Event text = terminal.NextEvent();
    if (!text.IsKey(0x82)) return 4;  // é in code page 437
    return 0;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.WaitFor("<<ready>>"));
  child.Send("\x1b[5;5~");
  ASSERT_TRUE(child.WaitFor("<<1>>"));
  child.Send("\x1b");
  ASSERT_TRUE(child.WaitFor("<<2>>"));
  child.Send("\x1b[<0;90;5M\x1b[<32;90;30M\xc3\xa9");
  EXPECT_EQ(child.Wait(), 0);
}

// 24 rows show the screen's rows 2 to 25: no notice, and the mouse's rows
// are the screen's, one more than the terminal's.
TEST(TerminalBackendTest, OnTwentyFourRowsMouseRowsAreTheScreensOneLower) {
  PtyChild child(
      [] {
        TerminalBackend terminal;
        ui::Screen screen;
        screen.WriteAt(1, 2, 0x07, "second row");
        terminal.Present(screen);
        Mark("ready");
        const ui::Event press = terminal.NextEvent();
        if (press.kind != ui::EventKind::kMouseDown || press.col != 10 || press.row != 2) return 1;
        const ui::Event release = terminal.NextEvent();
        if (release.kind != ui::EventKind::kMouseUp || release.row != 25) return 2;
        // Held to the cells shown, as on 25 rows.
        const ui::Event drag = terminal.NextEvent();
        if (drag.kind != ui::EventKind::kMouseDrag || drag.col != 80 || drag.row != 25) return 3;
        return 0;
      },
      24);
  ASSERT_TRUE(child.WaitFor("<<ready>>"));
  child.Send("\x1b[<0;10;1M\x1b[<0;10;24m\x1b[<32;90;30M");
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.output().find("Please make"), std::string::npos);
  EXPECT_NE(child.output().find("\033[Hsecond row"), std::string::npos) << "row 2 on the first";
}

TEST(TerminalBackendTest, SignalsAndHangUpEndTheWaitForInput) {
  // Every signal whose default would end the program ends the wait with its
  // number, so that the session is rescued and the terminal given back.
  for (const int signal_number :
       {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU, SIGVTALRM,
        SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    PtyChild child([signal_number] {
      TerminalBackend terminal;
      Mark("ready");
      try {
        terminal.NextEvent();
      } catch (const ui::Interrupted& interrupted) {
        return interrupted.signal() == signal_number ? 0 : 1;
      }
      return 2;
    });
    ASSERT_TRUE(child.WaitFor("<<ready>>"));
    kill(child.pid(), signal_number);
    EXPECT_EQ(child.Wait(), 0) << strsignal(signal_number);
  }
  {
    // A signal ignored when the program starts (nohup, a background job)
    // stays ignored.
    PtyChild child([] {
      signal(SIGUSR1, SIG_IGN);
      TerminalBackend terminal;
      Mark("ready");
      return terminal.NextEvent().IsKey('k') ? 0 : 1;
    });
    ASSERT_TRUE(child.WaitFor("<<ready>>"));
    kill(child.pid(), SIGUSR1);
    child.Send("k");
    EXPECT_EQ(child.Wait(), 0) << "SIGUSR1 ignored";
  }
  {
    // Closing the other end is a hang-up. SIGHUP is held back here, so the
    // read that fails must end the wait by itself.
    PtyChild child([] {
      sigset_t hangup;
      sigemptyset(&hangup);
      sigaddset(&hangup, SIGHUP);
      sigprocmask(SIG_BLOCK, &hangup, nullptr);
      TerminalBackend terminal;
      Mark("ready");
      try {
        terminal.NextEvent();
      } catch (const ui::Interrupted& interrupted) {
        return interrupted.signal() == 0 ? 0 : 1;
      }
      return 2;
    });
    ASSERT_TRUE(child.WaitFor("<<ready>>"));
    child.HangUp();
    EXPECT_EQ(child.Wait(), 0) << "hang-up";
  }
}

// A child that shows "Q" at the top left, marks "ready" and waits for a
// key: 0 when it is 'k' and the terminal is raw again by then.
int ShowQAndWaitForK() {
  TerminalBackend terminal;
  ui::Screen screen;
  screen.WriteAt(1, 1, 0x07, "Q");
  terminal.Present(screen);
  Mark("ready");
  const ui::Event event = terminal.NextEvent();
  termios mode{};
  tcgetattr(STDIN_FILENO, &mode);
  if (mode.c_lflag & (ICANON | ECHO)) return 2;  // raw again
  return event.IsKey('k') ? 0 : 1;
}

TEST(TerminalBackendTest, AStopGivesTheTerminalBackAndTheScreenComesBackAfter) {
  // SIGTSTP sent to the process and the suspend character typed (Ctrl+Z,
  // the terminal's own) take the same way.
  const struct {
    const char* what;
    std::function<void(PtyChild&)> stop;
  } stops[] = {
      {"SIGTSTP", [](PtyChild& child) { kill(child.pid(), SIGTSTP); }},
      {"Ctrl+Z", [](PtyChild& child) { child.Send("\x1a"); }},
  };
  for (const auto& stop : stops) {
    // The stop arrives while the backend waits. This child leads an
    // orphaned process group, where the kernel drops the stop itself: the
    // backend leaves the terminal and comes back at once.
    PtyChild child(ShowQAndWaitForK);
    ASSERT_TRUE(child.WaitFor("<<ready>>"));
    const std::size_t from = child.output().size();
    stop.stop(child);
    ASSERT_TRUE(child.WaitFor("\x1b[?1049l")) << stop.what;
    ASSERT_TRUE(child.WaitFor("1000l")) << stop.what;
    ASSERT_TRUE(child.WaitFor("\x1b[?1000;")) << stop.what;
    ASSERT_TRUE(child.WaitFor("\x1b[?1049h")) << stop.what;
    ASSERT_TRUE(child.WaitFor("\x1b[HQ")) << stop.what << ": painted anew";
    child.Send("k");
    EXPECT_EQ(child.Wait(), 0) << stop.what;
    EXPECT_NE(child.output().find("\x1b[?25h", from), std::string::npos)
        << stop.what << ": the cursor shown";
  }
}

TEST(TerminalBackendTest, AfterAnyContinueTheModesAreTheProgramsAgain) {
  // SIGSTOP gives the program no chance to leave; meanwhile someone else
  // (the shell) puts the terminal back in cooked mode.
  PtyChild child(ShowQAndWaitForK);
  ASSERT_TRUE(child.WaitFor("<<ready>>"));
  kill(child.pid(), SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid(), &status, WUNTRACED), child.pid());
  ASSERT_TRUE(WIFSTOPPED(status));
  termios cooked = child.Modes();
  cooked.c_lflag |= ICANON | ECHO;
  child.SetModes(cooked);
  kill(child.pid(), SIGCONT);
  ASSERT_TRUE(child.WaitFor("\x1b[HQ")) << "painted anew";
  EXPECT_FALSE(child.Modes().c_lflag & (ICANON | ECHO)) << "raw again";
  child.Send("k");
  EXPECT_EQ(child.Wait(), 0);
}

TEST(TerminalBackendTest, RestoreGivesBackEveryMode) {
  PtyChild child([] {
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    {
      TerminalBackend terminal;
      termios during{};
      tcgetattr(STDIN_FILENO, &during);
      if (during.c_lflag & (ICANON | ECHO)) return 1;  // raw while it runs
      if (during.c_oflag & OPOST) return 5;            // a line feed only that
      // The suspend character stops the program; interrupt and quit are keys.
      if (!(during.c_lflag & ISIG) || during.c_cc[VSUSP] != before.c_cc[VSUSP] ||
          during.c_cc[VINTR] != _POSIX_VDISABLE || during.c_cc[VQUIT] != _POSIX_VDISABLE) {
        return 4;
      }
      terminal.Restore();
      terminal.Restore();  // a second call changes nothing
    }
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    if (after.c_lflag != before.c_lflag || after.c_iflag != before.c_iflag ||
        after.c_oflag != before.c_oflag || after.c_cc[VMIN] != before.c_cc[VMIN]) {
      return 2;
    }
    struct sigaction action {};
    sigaction(SIGINT, nullptr, &action);
    if (action.sa_handler != SIG_DFL) return 3;
    Mark("done");
    return 0;
  });
  ASSERT_TRUE(child.WaitFor("<<done>>"));
  EXPECT_EQ(child.Wait(), 0);
  const std::string& out = child.output();
  const std::size_t mouse_on = out.find("\x1b[?1000;1002;1006h");
  const std::size_t mouse_off = out.find("\x1b[?1006;1002;1000l");
  const std::size_t alt_on = out.find("\x1b[?1049h");
  const std::size_t alt_off = out.find("\x1b[?1049l");
  ASSERT_NE(mouse_on, std::string::npos);
  ASSERT_NE(alt_on, std::string::npos);
  EXPECT_NE(mouse_off, std::string::npos);
  EXPECT_NE(alt_off, std::string::npos);
  EXPECT_LT(mouse_on, mouse_off);
  EXPECT_LT(alt_on, alt_off);
  EXPECT_EQ(out.find("\x1b[?1000;", mouse_on + 1), std::string::npos) << "sent once only";
}

// Counts the frames the toolkit hands to the terminal.
class CountingBackend : public ui::Backend {
 public:
  explicit CountingBackend(TerminalBackend& terminal) : terminal_(terminal) {}
  void Present(const ui::Screen& screen) override {
    ++presents;
    terminal_.Present(screen);
  }
  ui::Event NextEvent() override { return terminal_.NextEvent(); }
  void Beep() override { terminal_.Beep(); }
  bool InputPending() override { return terminal_.InputPending(); }
  int presents = 0;

 private:
  TerminalBackend& terminal_;
};

TEST(TerminalBackendTest, ATypedKeyCostsItsGlyphAndABurstIsOneFrame) {
  PtyChild child([] {
    TerminalBackend terminal;
    CountingBackend counting(terminal);
    ui::Toolkit toolkit(counting);
    ui::Screen& screen = toolkit.screen();
    screen.PlaceCursor(1, 3);
    toolkit.Present();
    Mark("ready");
    // Each round echoes keys at the cursor until Enter, then tells how many
    // frames it presented.
    for (int round = 0; round < 2; ++round) {
      const int before = counting.presents;
      for (;;) {
        const ui::Event event = toolkit.WaitEvent();
        if (event.IsKey(ui::key::kEnter)) break;
        if (event.IsMouse()) return 1;
        screen.At(screen.cursor_col(), screen.cursor_row()) =
            ui::Cell{static_cast<std::uint8_t>(event.key), 0x07};
        screen.PlaceCursor(screen.cursor_col() + 1, screen.cursor_row());
      }
      toolkit.Present();
      Mark("presents=" + std::to_string(counting.presents - before));
    }
    return 0;
  });
  ASSERT_TRUE(child.WaitFor("<<ready>>"));
  std::size_t from = child.output().size();
  const std::string paced = "wxyz wxyz";
  for (char c : paced) {
    child.Send(std::string(1, c));
    ASSERT_TRUE(child.WaitFor(std::string(1, c)));
  }
  child.Send("\r");
  ASSERT_TRUE(child.WaitFor("<<presents="));
  std::size_t to = child.output().find("<<presents=", from);
  EXPECT_EQ(child.output().substr(from, to - from), paced) << "only the glyphs, nothing more";

  ASSERT_TRUE(child.WaitFor(">>"));
  from = child.output().size();
  const std::string burst = "abcdefghijklmnopqrstuvwxyz0123456789";
  child.Send(burst + "\r");
  ASSERT_TRUE(child.WaitFor(">>"));
  EXPECT_EQ(child.Wait(), 0);
  to = child.output().find("<<presents=", from);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(child.output().substr(from, to - from), burst);
  // One frame while waiting for the burst and the one after it; a frame
  // for each key would be 38.
  const int presents = std::stoi(child.output().substr(to + 11));
  EXPECT_LE(presents, 4);
}

// Work that runs between waits polls for what was typed meanwhile: a key
// that comes after the last read (which took one key, a short read) is
// found all the same.
TEST(TerminalBackendTest, WorkBetweenWaitsFindsAKeyTypedAfterTheLastRead) {
  PtyChild child([] {
    TerminalBackend terminal;
    Mark("ready");
    if (!terminal.NextEvent().IsKey('a')) return 1;
    Mark("working");
    for (int tries = 0; tries < 500; ++tries) {
      if (const std::optional<ui::Event> event = terminal.PollEvent()) {
        return event->IsKey('b') ? 0 : 2;
      }
      usleep(10'000);
    }
    return 3;  // never found
  });
  ASSERT_TRUE(child.WaitFor("<<ready>>"));
  child.Send("a");
  ASSERT_TRUE(child.WaitFor("<<working>>"));
  child.Send("b");
  EXPECT_EQ(child.Wait(), 0);
}

TEST(TerminalBackendTest, CtrlCAndCtrlBackslashAreKeys) {
  PtyChild child([] {
    TerminalBackend terminal;
    Mark("ready");
    const ui::Event ctrl_c = terminal.NextEvent();
    const ui::Event ctrl_backslash = terminal.NextEvent();
    return ctrl_c.IsKey(ui::key::kCtrlC) && ctrl_backslash.IsKey(28) ? 0 : 1;
  });
  ASSERT_TRUE(child.WaitFor("<<ready>>"));
  child.Send("\x03\x1c");
  EXPECT_EQ(child.Wait(), 0);
}

TEST(TerminalBackendTest, ANonBlockingTerminalGetsEveryByteOfEveryFrame) {
  // The frames fill the terminal's buffer many times over while nobody
  // reads it; each frame changes every cell, from x to y and back, and no
  // cell is its neighbour's repeat, so that every cell is sent as itself.
  constexpr int kFrames = 40;
  PtyChild child([] {
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    TerminalBackend terminal;
    ui::Screen screen;
    for (int frame = 0; frame < kFrames; ++frame) {
      for (int row = 1; row <= ui::kScreenRows; ++row) {
        for (int col = 1; col <= ui::kScreenCols; ++col) {
          screen.At(col, row) =
              ui::Cell{static_cast<std::uint8_t>((col + frame) % 2 ? 'x' : 'y'), 0x07};
        }
      }
      terminal.Present(screen);
    }
    fcntl(STDOUT_FILENO, F_SETFL, flags);
    Mark("done");
    return 0;
  });
  ASSERT_TRUE(child.started());
  poll(nullptr, 0, 300);  // the child writes until the terminal takes no more
  ASSERT_TRUE(child.WaitFor("<<done>>"));
  EXPECT_EQ(child.Wait(), 0);
  const std::string& out = child.output();
  const auto cells = static_cast<std::ptrdiff_t>(ui::kScreenCols * ui::kScreenRows);
  EXPECT_EQ(std::count(out.begin(), out.end(), 'x'), cells * kFrames / 2);
  EXPECT_EQ(std::count(out.begin(), out.end(), 'y'), cells * kFrames / 2);
}

TEST(TerminalBackendTest, CtrlQLeavesTheNoticeOfATerminalTooSmall) {
  PtyChild child(
      [] {
        TerminalBackend terminal;
        ui::Screen screen;
        terminal.Present(screen);
        Mark("ready");
        try {
          terminal.NextEvent();
        } catch (const TerminalTooSmall& too_small) {
          return std::string(too_small.what()) ==
                         "the terminal is 80 x 23; it must be at least 80 x 24"
                     ? 0
                     : 1;
        }
        return 2;
      },
      23);
  ASSERT_TRUE(child.WaitFor("Press Ctrl+Q to quit"));
  ASSERT_TRUE(child.WaitFor("<<ready>>"));
  child.Send("q\r\x03");  // dropped: the operator cannot see what they would do
  child.Send("\x11");
  EXPECT_EQ(child.Wait(), 0);
}

TEST(TerminalBackendTest, RefusesWhatItCannotDrawOn) {
  const std::function<void()> setups[] = {
      [] { dup2(open("/dev/null", O_RDONLY), STDIN_FILENO); },  // input is not a terminal
      [] { setenv("TERM", "no-such-terminal", 1); },
      [] { setenv("TERM", "dumb", 1); },  // no cursor addressing
      [] { setenv("TERM", "vt52", 1); },  // cursor addressing, but not ANSI's
  };
  for (const auto& setup : setups) {
    PtyChild child([&setup] {
      setup();
      try {
        TerminalBackend terminal;
      } catch (const TerminalUnavailable&) {
        return 0;
      }
      return 1;
    });
    EXPECT_EQ(child.Wait(), 0);
  }
}

// The description decides: a VT100 has no column address (hpa), no mouse,
// no alternate screen (smcup) and no cursor shapes (the extended Ss), so
// none of them goes out; xterm's has them all. Without colours a light grey
// background is reverse video.
TEST(TerminalBackendTest, WritesOnlyWhatTheDescriptionHas) {
  const struct {
    const char* term;
    bool mouse;
    bool hpa;
    bool alternate_screen;
    bool cursor_shape;
    bool monochrome;
  } cases[] = {{"vt100", false, false, false, false, true},
               {"xterm-256color", true, true, true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    PtyChild child([&c] {
      setenv("TERM", c.term, 1);
      TerminalBackend terminal;
      ui::Screen screen;
      terminal.Present(screen);
      Mark("first");
      // Two cells far apart on one row: the cheapest move between them is
      // the column address where there is one.
      screen.WriteAt(2, 5, 0x70, "a");
      screen.WriteAt(70, 5, 0x07, "b");
      screen.PlaceCursor(71, 5);
      terminal.Present(screen);
      Mark("second");
      terminal.Restore();
      return terminal.Monochrome() == c.monochrome ? 0 : 1;
    });
    ASSERT_TRUE(child.WaitFor("<<first>>"));
    ASSERT_TRUE(child.WaitFor("<<second>>"));
    EXPECT_EQ(child.Wait(), 0);
    const std::string& out = child.output();
    const std::size_t first = out.find("<<first>>");
    const std::string frame = out.substr(first + 9, out.find("<<second>>") - first - 9);
    EXPECT_EQ(out.find("\x1b[?1000;") != std::string::npos, c.mouse) << "mouse on";
    EXPECT_EQ(out.find("1000l") != std::string::npos, c.mouse) << "mouse off";
    EXPECT_EQ(frame.find("\x1b[70G") != std::string::npos, c.hpa) << frame;
    EXPECT_EQ(out.find("\x1b[?1049h") != std::string::npos, c.alternate_screen) << "smcup";
    EXPECT_EQ(out.find("\x1b[?1049l") != std::string::npos, c.alternate_screen) << "rmcup";
    EXPECT_EQ(out.find("\x1b[4 q") != std::string::npos, c.cursor_shape) << "underline cursor";
    EXPECT_EQ(out.find("\x1b[0 q") != std::string::npos, c.cursor_shape) << "shape given back";
    if (!c.hpa) {
      EXPECT_NE(frame.find("\x1b[7ma"), std::string::npos) << frame;
      EXPECT_EQ(frame.find('G'), std::string::npos) << frame;
    }
  }
}

// Left and right margins are asked about once, where the description has
// xterm's, before the first frame; only the terminal's yes narrows a scroll
// (here, the text between two striped columns moving up a row), and leaving
// turns the margins off again.
TEST(TerminalBackendTest, ScrollsBetweenMarginsOnlyWhereTheTerminalKeepsThem) {
  const struct {
    const char* term;
    const char* answer;  // what the terminal says to the query
    bool asked;
    bool narrowed;
  } cases[] = {
      {"xterm-256color", "\x1b[?69;2$y", true, true},
      {"xterm-256color", "\x1b[?69;0$y", true, false},  // mode not known
      {"xterm-256color", "", true, false},              // no answer
      {"tmux-256color", "\x1b[?69;2$y", false, false},  // never asked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " answering " + (c.answer[0] ? c.answer + 1 : "nothing"));
    PtyChild child([&c] {
      setenv("TERM", c.term, 1);
      TerminalBackend terminal;
      ui::Screen screen;
      auto paint = [&screen](int first) {
        for (int row = 3; row <= 20; ++row) {
          const std::uint8_t stripe = row % 2 == 0 ? 0x30 : 0x10;
          screen.FillRect(1, row, 4, row, stripe, ' ');
          screen.FillRect(77, row, 80, row, stripe, ' ');
          std::string text = "line " + std::to_string(first + row) + " ";
          text.resize(60, static_cast<char>('a' + (first + row) % 26));
          screen.WriteAt(10, row, 0x70, text);
        }
      };
      paint(0);
      terminal.Present(screen);
      Mark("first");
      terminal.NextEvent();  // the answer, if any, and then a key
      paint(1);
      terminal.Present(screen);
      Mark("second");
      terminal.Restore();
      return 0;
    });
    ASSERT_TRUE(child.WaitFor("<<first>>"));
    child.Send(std::string(c.answer) + "x");
    ASSERT_TRUE(child.WaitFor("<<second>>"));
    EXPECT_EQ(child.Wait(), 0);
    const std::string& out = child.output();
    const std::size_t query = out.find("\x1b[?69$p");
    EXPECT_EQ(query != std::string::npos, c.asked);
    if (c.asked) {
      EXPECT_LT(query, out.find("\x1b[2J")) << "before the first frame clears";
      EXPECT_EQ(out.find("\x1b[?69$p", query + 1), std::string::npos) << "asked once";
    }
    const std::size_t second = out.find("<<first>>");
    const std::string frame = out.substr(second, out.find("<<second>>") - second);
    EXPECT_EQ(frame.find("\x1b[?69h") != std::string::npos, c.narrowed) << frame;
    EXPECT_EQ(out.find("\x1b[?69l", out.find("<<second>>")) != std::string::npos, c.narrowed)
        << "margins off on the way out";
  }
}

// A locale directory holding en_US in ISO-8859-1, made with localedef; empty
// when it cannot be made.
std::string Latin1LocaleDir() {
  char dir[] = "/tmp/wren-locale.XXXXXX";
  if (mkdtemp(dir) == nullptr) return {};
  const std::string command =
      std::string("localedef -i en_US -f ISO-8859-1 ") + dir + "/en_US.ISO-8859-1 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::filesystem::remove_all(dir);
    return {};
  }
  return dir;
}

// Whether `bytes` hold a character in UTF-8 of two bytes or more.
bool HasUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > bytes.size()) continue;
    bool continued = true;
    for (std::size_t k = 1; k < length; ++k) {
      continued = continued && (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    }
    if (continued) return true;
  }
  return false;
}

// A frame, a letter and a pointer: ╔═╗ é ►.
void PresentSample(TerminalBackend& terminal) {
  ui::Screen screen;
  screen.WriteAt(1, 1, 0x07, "\xC9\xCD\xBB \x82 \x10");
  terminal.Present(screen);
}

// In a locale of ISO-8859-1 (found as the C library finds it: LC_ALL, then
// LC_CTYPE, then LANG, an empty one passed over) the screen is drawn in
// Latin-1 and the line-drawing set, the terminal is not asked about UTF-8,
// a Latin-1 letter typed is that letter, and not a byte of UTF-8 goes out,
// the farewell's included.
TEST(TerminalBackendTest, DrawsInTheLocalesCharacterSet) {
  const std::string locales = Latin1LocaleDir();
  if (locales.empty()) GTEST_SKIP() << "localedef cannot make an ISO-8859-1 locale";
  struct Remove {
    const std::string& dir;
    ~Remove() { std::filesystem::remove_all(dir); }
  } remove{locales};
  const std::vector<std::vector<std::pair<const char*, const char*>>> latin1_environments = {
      {{"LC_ALL", "en_US.ISO-8859-1"}},
      {{"LC_ALL", ""}, {"LC_CTYPE", "en_US.ISO-8859-1"}, {"LANG", "C.UTF-8"}},
  };
  for (const auto& environment : latin1_environments) {
    SCOPED_TRACE(environment.size() == 1 ? "named by LC_ALL" : "named by LC_CTYPE");
    PtyChild child([&locales, &environment] {
      setenv("LOCPATH", locales.c_str(), 1);
      for (const auto& [variable, value] : environment) setenv(variable, value, 1);
      TerminalBackend terminal;
      PresentSample(terminal);
      Mark("drawn");
      const ui::Event typed = terminal.NextEvent();
      terminal.Restore();
      terminal.WriteFarewell("Bye \x82\xCD");
      return typed.key == 0x82 ? 0 : 1;
    });
    ASSERT_TRUE(child.WaitFor("<<drawn>>"));
    child.Send("\xE9");
    EXPECT_EQ(child.Wait(), 0) << "é typed in Latin-1";
    const std::string& out = child.output();
    EXPECT_FALSE(HasUtf8(out));
    EXPECT_NE(out.find("\x1b(0lqk\x1b(B \xE9 \xBB"), std::string::npos) << "╔═╗ é ►";
    EXPECT_NE(out.find("Bye \xE9\x1b(0q\x1b(B"), std::string::npos) << "the farewell";
    EXPECT_EQ(out.find("\x1b[6n"), std::string::npos) << "not asked";
  }
}

// In the C locale the terminal is asked, once and before the first frame,
// whether it takes UTF-8: é written at the start of row 2 and the cursor's
// position read back. Column 2 or no answer (after a short wait): UTF-8;
// column 3: ASCII and the line-drawing set. A key typed with the answer is
// kept. A UTF-8 locale asks nothing.
TEST(TerminalBackendTest, TheCLocaleAsksWhetherTheTerminalTakesUtf8) {
  const struct {
    const char* name;
    const char* locale;
    const char* answer;
    bool asked;
    bool utf8;
  } cases[] = {
      {"answers UTF-8", "C", "\x1b[2;2R", true, true},
      {"answers not UTF-8", "C", "\x1b[2;3R", true, false},
      {"does not answer", "POSIX", "", true, true},
      {"a UTF-8 locale", "C.UTF-8", "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyChild child([&c] {
      unsetenv("LANG");
      unsetenv("LC_CTYPE");
      setenv("LC_ALL", c.locale, 1);
      const auto start = std::chrono::steady_clock::now();
      TerminalBackend terminal;
      const auto waited = std::chrono::steady_clock::now() - start;
      PresentSample(terminal);
      Mark("drawn");
      const ui::Event typed = terminal.NextEvent();
      terminal.Restore();
      if (waited > std::chrono::seconds(5)) return 2;  // the answer's wait is 200 ms
      return typed.key == 'x' ? 0 : 1;
    });
    if (c.asked) {
      ASSERT_TRUE(child.WaitFor("\x1b[6n"));
      child.Send(std::string(c.answer) + "x");
    }
    ASSERT_TRUE(child.WaitFor("<<drawn>>"));
    if (!c.asked) child.Send("x");
    EXPECT_EQ(child.Wait(), 0);
    const std::string& out = child.output();
    const std::string ask = "\x1b[2;1H\xC3\xA9\x1b[6n";
    const std::size_t question = out.find(ask);
    EXPECT_EQ(question != std::string::npos, c.asked);
    // The first frame starts at the top left.
    const std::size_t first_frame = out.find("\x1b[H");
    ASSERT_NE(first_frame, std::string::npos);
    if (c.asked) {
      EXPECT_LT(question, first_frame) << "before the first frame";
      EXPECT_EQ(out.find("\x1b[6n", question + ask.size()), std::string::npos) << "asked once";
    }
    const std::string frame = out.substr(first_frame);
    EXPECT_EQ(HasUtf8(frame), c.utf8) << frame;
    if (c.utf8) {
      EXPECT_NE(frame.find("\u2554\u2550\u2557 \u00e9 \u25ba"), std::string::npos);
    } else {
      EXPECT_NE(frame.find("\x1b(0lqk\x1b(B e >"), std::string::npos)
          << "xterm's set has no arrows";
    }
  }
}

TEST(TerminalBackendTest, ALocaleNameSaysUtf8OrCOrLeavesItToTheLocale) {
  const struct {
    const char* name;
    std::optional<bool> utf8;
  } cases[] = {
      {"", false},
      {"C", false},
      {"POSIX", false},
      {"C.UTF-8", true},
      {"en_US.UTF-8", true},
      {"en_US.utf8", true},
      {"de_DE.Utf_8", true},
      {"sr_RS.UTF-8@latin", true},
      // The locale itself must tell.
      {"en_US", std::nullopt},
      {"de_DE@euro", std::nullopt},
      {"en_US.ISO-8859-1", std::nullopt},
      {"ja_JP.eucJP", std::nullopt},
      {"en_US.UTF-16", std::nullopt},
      {"en_US.UTF-8x", std::nullopt},
      {"UTF-8", std::nullopt},
      {"CUTF8", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ByLocaleName(c.name), c.utf8) << c.name;
  }
}

TEST(TerminalBackendTest, WithoutTermTheMessageSaysThatTermIsNotSet) {
  for (const bool empty : {false, true}) {
    PtyChild child([empty] {
      if (empty) {
        setenv("TERM", "", 1);
      } else {
        unsetenv("TERM");
      }
      try {
        TerminalBackend terminal;
      } catch (const TerminalUnavailable& e) {
        const std::string expected = std::string("TERM is ") + (empty ? "empty" : "not set") +
                                     ": set it to the terminal's type (TERM=xterm-256color, say)";
        return e.what() == expected ? 0 : 1;
      }
      return 2;
    });
    EXPECT_EQ(child.Wait(), 0) << (empty ? "TERM empty" : "TERM unset");
  }
}

TEST(TerminalBackendTest, WithNoFileDescriptorLeftTheMessageSaysSo) {
  // Every descriptor taken but the two of the signal pipe: the terminal's
  // description cannot be opened, which is not the same as there being none.
  PtyChild child([] {
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
    close(taken.back());
    close(taken[taken.size() - 2]);
    try {
      TerminalBackend terminal;
    } catch (const TerminalUnavailable& e) {
      const std::string message = e.what();
      return message.find("Too many open files") != std::string::npos &&
                     message.find("no terminfo entry") == std::string::npos
                 ? 0
                 : 1;
    }
    return 2;
  });
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
}  // namespace terminal
