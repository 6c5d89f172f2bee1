// The whole program on libvterm: it runs on a pseudo-terminal of 80 x 25
// whose output goes to a VTerm and whose answers go back, so that the program
// learns that the terminal keeps left and right margins. After typing and
// moving in the editor, what the terminal shows must be what the program
// paints from scratch on a blank terminal (after SIGWINCH, it forgets what
// the terminal shows).
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_dir.h"
#include "ui/cp437.h"
#include "vterm_terminal.h"

namespace terminal {
namespace {

using std::chrono::milliseconds;
using test_support::Shown;

using Clock = std::chrono::steady_clock;

// For the whole run; a sanitizer build of the program is several times
// slower than a plain one.
constexpr auto kDeadline = std::chrono::seconds(240);

constexpr std::string_view kNarrowedScroll = "\033[?69h";
constexpr std::string_view kAskLrMargins = "\033[?69$p";

std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

class ProgramOnVterm {
 public:
  // The program in `dir`, with `args` after its name.
  explicit ProgramOnVterm(const std::string& dir, std::vector<std::string> args = {})
      : start_(Clock::now()) {
    args.insert(args.begin(), "wren-slate");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = forkpty(&master_, nullptr, nullptr, &kSize);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      // Its private state (a recovery file a kill leaves) stays in the
      // test's directory, hidden from the chooser.
      setenv("XDG_STATE_HOME", (dir + "/.state").c_str(), 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      // Inside tmux or screen the program spares CSI K; this terminal is
      // libvterm alone.
      unsetenv("TMUX");
      unsetenv("STY");
      execv(WREN_SLATE_PATH, argv.data());
      _exit(127);
    }
  }
  ProgramOnVterm(const ProgramOnVterm&) = delete;
  ProgramOnVterm& operator=(const ProgramOnVterm&) = delete;
  ~ProgramOnVterm() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0 && master_ >= 0; }
  const std::string& output() const { return output_; }
  const std::string& answered() const { return answered_; }
  const test_support::VtermTerminal& terminal() const { return terminal_; }
  Shown Read() const { return terminal_.Read(); }

  // Types `keys`, then lets the program draw what they bring.
  bool Type(std::string_view keys) {
    if (!Send(keys)) return false;
    return Settle();
  }

  // Plays the program's output on the terminal and hands back what the
  // terminal answers, until the program has nothing more to write: it has
  // read all that was sent to it, it waits for input, and nothing it wrote
  // before is left to read (after writing something at all, with
  // `wait_for_output`). False at the deadline or when the program has gone.
  bool Settle(bool wait_for_output = false) {
    bool wrote = false;
    for (;;) {
      if (Expired()) return false;
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 5) > 0) {
        if (!Play()) return false;
        wrote = true;
        continue;
      }
      if (wait_for_output && !wrote) continue;
      if (BytesRead() < read_target_ || !WaitingForInput()) continue;
      // A poll of the master moves what the program wrote before its wait
      // into reach, so one more look sees all of it.
      if (poll(&fd, 1, 0) > 0) continue;
      return true;
    }
  }

  // A blank terminal in place of this one, and SIGWINCH at the same size:
  // the program paints every cell anew.
  bool RepaintOnBlank() {
    terminal_.Reset();
    if (ioctl(master_, TIOCSWINSZ, &kSize) != 0 || kill(pid_, SIGWINCH) != 0) return false;
    return Settle(/*wait_for_output=*/true);
  }

  // Ends the program with SIGTERM; its exit code, -1 at the deadline.
  int Terminate() {
    kill(pid_, SIGTERM);
    return Exit();
  }

  // Waits for the program to end, playing what it still writes; its exit
  // code, -1 at the deadline.
  int Exit() {
    while (!Expired()) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // Its last bytes played, so that it never waits on a full terminal.
      char buffer[4096];
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 10) > 0) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
          output_.append(buffer, static_cast<std::size_t>(n));
          terminal_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        } else {
          poll(nullptr, 0, 10);
        }
      }
    }
    return -1;
  }

 private:
  static constexpr winsize kSize = {ui::kScreenRows, ui::kScreenCols, 0, 0};

  bool Expired() const { return Clock::now() - start_ > kDeadline; }

  // Reads what the program wrote, plays it and sends the terminal's answers.
  bool Play() {
    char buffer[8192];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;  // EIO: the program has gone
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    output_ += bytes;
    terminal_.Feed(bytes);
    const std::string replies = terminal_.TakeReplies();
    answered_ += replies;
    return Send(replies);
  }

  // The bytes the program has read so far, from anything (its /proc io).
  std::uint64_t BytesRead() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
      if (key == "rchar:") return value;
    }
    return 0;
  }

  // Whether the program sits in its wait for input: poll(2) on the terminal
  // and its wake-up pipe (a process woken by input shows "running").
  bool WaitingForInput() const {
    std::ifstream call("/proc/" + std::to_string(pid_) + "/syscall");
    std::string number, fds, count;
    return call >> number >> fds >> count && number == "7" && count == "0x2";
  }

  // Writes `bytes` to the program; Settle waits until it has read them.
  bool Send(std::string_view bytes) {
    if (!bytes.empty()) read_target_ = std::max(read_target_, BytesRead() + bytes.size());
    while (!bytes.empty()) {
      if (Expired()) return false;
      pollfd fd{master_, POLLOUT, 0};
      if (poll(&fd, 1, 10) <= 0) continue;
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  Clock::time_point start_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  std::uint64_t read_target_ = 0;
  std::string output_;
  std::string answered_;
  test_support::VtermTerminal terminal_;
};

// The editor's text field: rows 6..21, the text in columns 9..69.
constexpr int kFieldTop = 6;
constexpr int kFieldBottom = 21;
constexpr int kTextLeft = 9;
constexpr int kTextRight = 69;

// What the field shows holds only what was typed: lower-case words and
// spaces; true when it holds some.
bool ExpectOnlyTypedText(const Shown& shown) {
  int letters = 0;
  for (int row = kFieldTop; row <= kFieldBottom; ++row) {
    for (int col = kTextLeft; col <= kTextRight; ++col) {
      const char32_t ch = shown.At(col, row).ch;
      EXPECT_TRUE(ch == ' ' || (ch >= 'a' && ch <= 'z'))
          << "U+" << std::hex << static_cast<unsigned>(ch) << std::dec << " at " << col << ","
          << row;
      letters += ch != ' ' ? 1 : 0;
    }
  }
  return letters > 0;
}

// Paragraphs of words, some shorter than a line and some of two lines or
// more: about 40 lines in all.
std::string TypedText() {
  const char* const words[] = {"night", "owl",   "board", "caller", "modem", "door",
                               "games", "files", "sysop", "upload", "baud",  "echo"};
  std::string text;
  std::size_t next = 0;
  for (int paragraph = 0; paragraph < 24; ++paragraph) {
    for (int w = 3 + (paragraph * 7) % 19; w > 0; --w) {
      text += words[next++ % std::size(words)];
      text += ' ';
    }
    text += '\r';
  }
  return text;
}

TEST(ProgramOnVtermTest, WhatTheTerminalShowsIsWhatTheProgramPaintsFromScratch) {
  test_support::ScratchDir dir;
  test_support::WriteBytes(dir / "Wrenslt.CFG", "Night Owl BBS\r\n");
  ProgramOnVterm program(dir.path());
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.Settle(/*wait_for_output=*/true));
  ASSERT_NE(program.Read().Text(21, 7, 40).find("Wren-Slate v1.00.g"), std::string::npos)
      << "the main menu";

  // After each stretch of keys the terminal is compared with a repaint.
  auto expect_same_after_repaint = [&program](const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(program.Settle());
    const Shown shown = program.Read();
    EXPECT_TRUE(ExpectOnlyTypedText(shown)) << "the field shows no text";
    EXPECT_NE(shown.Text(9, 4, 20).find("Night Owl BBS"), std::string::npos) << "the editor";
    ASSERT_TRUE(program.RepaintOnBlank());
    EXPECT_EQ(Differences(shown, program.Read()), "");
  };

  // New, then the paragraphs word by word: the field scrolls up line by
  // line once the text reaches its bottom.
  ASSERT_TRUE(program.Type("1"));
  const std::string text = TypedText();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \r", at) + 1, text.size());
    ASSERT_TRUE(program.Type(std::string_view(text).substr(at, end - at)));
    at = end;
  }
  expect_same_after_repaint("typed");

  // Up past the field's top, so that it scrolls down a line at a time, to
  // the top a page at a time, down past the field's bottom, a page down
  // and back.
  const struct {
    const char* key;
    int times;
  } moves[] = {{"\033[A", 20}, {"\033[5~", 3}, {"\033[B", 20}, {"\033[6~", 1}, {"\033[5~", 1}};
  for (const auto& move : moves) {
    for (int k = 0; k < move.times; ++k) ASSERT_TRUE(program.Type(move.key));
  }
  expect_same_after_repaint("moved");

  // The scrolls were narrowed to the field's text, which libvterm was asked
  // once whether it can do; it said it can, and knew every sequence.
  EXPECT_GT(Count(program.output(), kNarrowedScroll), 10u);
  EXPECT_EQ(Count(program.output(), kAskLrMargins), 1u);
  EXPECT_EQ(program.answered(), "\033[?69;2$y");
  // (But for the window operations of xterm's smcup, which libvterm 0.1.4
  // does not have: the title saved.)
  std::vector<std::string> unknown = program.terminal().unknown();
  std::erase_if(unknown,
                [](const std::string& s) { return s.starts_with("CSI 22 ") && s.ends_with(" t"); });
  EXPECT_EQ(unknown, std::vector<std::string>{});

  // An ending signal ends it with 128 + the signal.
  EXPECT_EQ(program.Terminate(), 128 + SIGTERM);
}

// What a caller's terminal shows of `rows`, the rows of a display file
// (without their CR LF), played on libvterm in UTF-8: bold as the bright
// colour, and the terminal's default background as the black it is on a
// caller's screen.
Shown CallerSees(const std::vector<std::string>& rows) {
  test_support::VtermTerminal caller;
  std::string utf8;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) utf8 += "\r\n";
    for (const char c : rows[i]) {
      const auto b = static_cast<std::uint8_t>(c);
      if (b < 0x80) {
        utf8 += c;  // ASCII, and the escape sequences
      } else {
        ui::AppendCp437AsUtf8(utf8, b);
      }
    }
  }
  caller.Feed(utf8);
  return caller.Read();
}

void AsACallerShowsColours(Shown& shown) {
  for (test_support::ShownCell& cell : shown.cells) {
    if (cell.bold && cell.fg >= 0 && cell.fg < 8) cell.fg += 8;
    cell.bold = false;
    if (cell.bg < 0) cell.bg = 0;
  }
}

// Rows 1 to 24 of what the program shows against what a caller sees of the
// file's rows from `first` (0-based) on, cell by cell.
std::string ScreenDifferences(const Shown& program, const std::vector<std::string>& rows,
                              std::size_t first) {
  const std::size_t end = std::min(rows.size(), first + 24);
  Shown expected = CallerSees(std::vector<std::string>(rows.begin() + static_cast<long>(first),
                                                       rows.begin() + static_cast<long>(end)));
  Shown shown = program;
  AsACallerShowsColours(expected);
  AsACallerShowsColours(shown);
  for (int col = 1; col <= ui::kScreenCols; ++col) {  // the prompt's row is the program's own
    expected.cells[static_cast<std::size_t>(24 * ui::kScreenCols + col - 1)] = shown.At(col, 25);
  }
  expected.cursor_visible = shown.cursor_visible;
  expected.cursor_col = shown.cursor_col;
  expected.cursor_row = shown.cursor_row;
  return Differences(shown, expected);
}

TEST(ProgramOnVtermTest, ViewShowsTheProgramsOwnDisplayFileAsACallerSeesIt) {
  test_support::ScratchDir dir;
  test_support::WriteBytes(dir / "Wrenslt.CFG", "Night Owl BBS\r\n");
  std::string bulletin;
  // 41 lines, every other one empty so that none is joined to another.
  for (int n = 1; n <= 41; ++n) {
    if (n % 2 == 1) bulletin += "Line " + std::to_string(n) + " of the news, caf\x82 \xAE";
    bulletin += "\r\n";
  }
  test_support::WriteBytes(dir / "NEWS.BUL", bulletin);
  const std::string generate = std::string("cd '") + dir.path() + "' && '" + WREN_SLATE_PATH +
                               "' --generate --clear-screen NEWS.BUL";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  const std::string ans = test_support::ReadBytes(dir / "NEWS.ANS");
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < ans.size();) {
    const std::size_t end = ans.find("\r\n", at);
    rows.push_back(ans.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(rows.size(), 5u + 42u + 3u);  // three screens: 24, 24 and 2 rows

  ProgramOnVterm program(dir.path(), {"--view", "NEWS.ANS"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.Settle(/*wait_for_output=*/true));
  EXPECT_EQ(ScreenDifferences(program.Read(), rows, 0), "");
  EXPECT_EQ(program.Read().Text(1, 25, 24), " NEWS.ANS: screen 1 of 3");
  EXPECT_FALSE(program.Read().cursor_visible);

  ASSERT_TRUE(program.Type(" "));
  ASSERT_TRUE(program.Settle());
  EXPECT_EQ(ScreenDifferences(program.Read(), rows, 24), "");
  ASSERT_TRUE(program.Type("\r"));
  ASSERT_TRUE(program.Settle());
  EXPECT_EQ(ScreenDifferences(program.Read(), rows, 48), "");
  EXPECT_EQ(program.Read().Text(1, 25, 24), " NEWS.ANS: screen 3 of 3");
  ASSERT_TRUE(program.Type("\033[5~"));  // PgUp: the screen before
  ASSERT_TRUE(program.Settle());
  EXPECT_EQ(ScreenDifferences(program.Read(), rows, 24), "");

  // Q ends the view: the terminal is back on its own screen, blank as it
  // was, in its own colours, the cursor shown.
  program.Type("q");  // false when the program has already gone
  EXPECT_EQ(program.Exit(), 0);
  const Shown after = program.Read();
  EXPECT_TRUE(after.cursor_visible);
  EXPECT_EQ(Differences(after, CallerSees({})), "");
  // No colour is set after the last reset.
  const std::string& output = program.output();
  const std::size_t reset = output.rfind("\033[0m");
  ASSERT_NE(reset, std::string::npos) << "the colours are never reset";
  for (std::size_t at = output.find("\033[", reset + 1); at != std::string::npos;
       at = output.find("\033[", at + 1)) {
    const std::size_t end = output.find_first_not_of("0123456789;", at + 2);
    EXPECT_FALSE(end != std::string::npos && output[end] == 'm')
        << "a colour set after the reset: " << output.substr(at, end - at + 1);
  }
}

}  // namespace
}  // namespace terminal
