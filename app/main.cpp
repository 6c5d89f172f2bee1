// The program: the shell on the real terminal. Every way out of the shell
// passes through here, and each one puts the terminal back first.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/quoted_name.h"
#include "app/recovery.h"
#include "app/rescue.h"
#include "app/shell.h"
#include "app/view_display_file.h"
#include "generator/board_file_view.h"
#include "generator/display_file.h"
#include "os/clock.h"
#include "terminal/crash_signals.h"
#include "terminal/description/terminal_description.h"
#include "terminal/terminal_backend.h"
#include "terminal/text_output.h"
#include "ui/toolkit.h"

namespace {

void ReportFatal(const char* what) { std::fprintf(stderr, "wren-slate: %s\n", what); }

// The session ends without the farewell. Unsaved text goes to a file first,
// before anything can go wrong with a terminal that may be gone; then the
// terminal is put back and standard error learns of `fault` (when there was
// one) and of the rescue file.
void EndSessionEarly(app::AppState& state, terminal::TerminalBackend& terminal, const char* fault) {
  const std::optional<app::Rescue> rescue = app::RescueUnsavedBulletin(state);
  terminal::SetCrashRescueBytes("");  // kept now, or tried everywhere
  // The rescue file holds the text now; without one the recovery file stays.
  if (!rescue || !rescue->path.empty()) app::EndRecovery(state.recovery);
  terminal.Restore();
  if (fault != nullptr) ReportFatal(fault);
  if (rescue) std::fprintf(stderr, "%s\n", rescue->message.c_str());
}

// The terminal taken over, or nothing once the reason it cannot be is
// reported.
std::unique_ptr<terminal::TerminalBackend> OpenTerminal() {
  try {
    return std::make_unique<terminal::TerminalBackend>();
  } catch (const std::exception& e) {
    ReportFatal(e.what());
    return nullptr;
  }
}

// --view to a pipe or a file, as less and man write to one: every screen in
// turn as text, without the prompt; 1 when standard output did not take it.
int ViewAsText(const std::string& name, const std::string& bytes) {
  const terminal::GlyphSet glyphs = terminal::LocaleGlyphs();
  std::string out;
  for (const generator::DisplayScreen& screen :
       generator::DisplayFileScreens(generator::AnsiOfBoardFile(name, bytes), app::ViewRows(1))) {
    terminal::AppendCellRows(out, screen.cells, glyphs,
                             !terminal::NoColorAsked(std::getenv("NO_COLOR")));
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    ReportFatal("write error on standard output");
    return 1;
  }
  return 0;
}

// --view: the display file on the real terminal, put back on every way out;
// as text when standard output is not a terminal.
int ViewOnTerminal(const std::string& name, const std::string& bytes) {
  if (::isatty(STDOUT_FILENO) == 0) return ViewAsText(name, bytes);
  const std::unique_ptr<terminal::TerminalBackend> terminal = OpenTerminal();
  if (terminal == nullptr) return 1;
  terminal->SetNothingToKeep();
  ui::Toolkit toolkit(*terminal);
  try {
    app::ViewDisplayFile(toolkit, name, bytes);
    terminal->Restore();
    return 0;
  } catch (const terminal::TerminalTooSmall& too_small) {
    terminal->Restore();
    ReportFatal(too_small.what());
    return 1;
  } catch (const ui::Interrupted& interrupted) {
    terminal->Restore();
    return 128 + (interrupted.signal() == 0 ? 1 : interrupted.signal());
  } catch (const std::exception& e) {
    terminal->Restore();
    ReportFatal(e.what());
    return 1;
  }
}

// The files a crash may write the unsaved text to, as the crash handler
// takes them.
std::vector<terminal::CrashRescueFile> CrashRescueFiles(
    std::vector<app::RescueCandidate> candidates) {
  std::vector<terminal::CrashRescueFile> files;
  files.reserve(candidates.size());
  for (app::RescueCandidate& c : candidates) {
    std::string shown = app::QuotedName(c.path);
    files.push_back({std::move(c.path), static_cast<mode_t>(c.mode), std::move(shown)});
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  // Past the file-size limit a write is to fail like one to a full disk
  // (EFBIG), not end the program with the operator's text in it.
  std::signal(SIGXFSZ, SIG_IGN);
  // Arguments are answered before the terminal is touched.
  std::string edit_file;
  if (const auto code = app::HandleCommandLine(argc, argv, ViewOnTerminal, edit_file)) {
    return *code;
  }

  const std::unique_ptr<terminal::TerminalBackend> terminal = OpenTerminal();
  if (terminal == nullptr) return 1;

  ui::Toolkit toolkit(*terminal);
  app::AppState state(toolkit, os::LocalDate);
  // Should the program crash, the text as of its last wait for a key goes to
  // the first file that can be made in these places, looked at now. The
  // same text goes to the recovery copy; both name the board directory,
  // which RunShell takes from the current directory.
  state.recovery.places = app::RecoveryPlaces();
  state.recovery.private_directory = app::PrivateStateDirectory().value_or("");
  terminal->SetWaitHook(app::CrashRescueWaitHook(
      state, app::CrashRescuePlaces(app::RescuePlaces()),
      [](std::vector<app::RescueCandidate> candidates) {
        terminal::SetCrashRescueFiles(CrashRescueFiles(std::move(candidates)));
      },
      terminal::SetCrashRescueBytes, terminal::SetCrashRecoveryFile));
  try {
    const app::ShellOutcome outcome = app::RunShell(state, edit_file);
    terminal::SetCrashRescueBytes("");
    // A clean quit: the text is in a file, or the operator chose to go
    // without it, which a recovery file that could be written still keeps.
    if (!outcome.rescue || !outcome.rescue->path.empty()) app::EndRecovery(state.recovery);
    terminal->Restore();
    if (outcome.farewell) {
      terminal->WriteFarewell(outcome.message);
      // Below the farewell: where the text no file held was kept.
      if (outcome.rescue) std::fprintf(stderr, "%s\n", outcome.rescue->message.c_str());
    } else {
      std::fputs(outcome.message.c_str(), stderr);
    }
    return outcome.exit_code;
  } catch (const terminal::TerminalTooSmall& too_small) {
    // The operator left from the notice asking for a larger terminal.
    EndSessionEarly(state, *terminal, too_small.what());
    return 1;
  } catch (const ui::Interrupted& interrupted) {
    // A signal or the end of the terminal's input: the session is over.
    EndSessionEarly(state, *terminal, nullptr);
    return 128 + (interrupted.signal() == 0 ? 1 : interrupted.signal());
  } catch (const std::exception& e) {
    EndSessionEarly(state, *terminal, e.what());
    return 1;
  } catch (...) {
    EndSessionEarly(state, *terminal, "unexpected internal error");
    return 1;
  }
}
