// The program: the shell on the real terminal. Every way out of the shell
// passes through here, and each one puts the terminal back first.
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/quoted_name.h"
#include "app/rescue.h"
#include "app/shell.h"
#include "app/view_display_file.h"
#include "os/clock.h"
#include "terminal/crash_signals.h"
#include "terminal/terminal_backend.h"
#include "ui/toolkit.h"

namespace {

void ReportFatal(const char* what) { std::fprintf(stderr, "wren-slate: %s\n", what); }

// The session ends without the farewell. Unsaved text goes to a file first,
// before anything can go wrong with a terminal that may be gone; then the
// terminal is put back and standard error learns of `fault` (when there was
// one) and of the rescue file.
void EndSessionEarly(const app::AppState& state, terminal::TerminalBackend& terminal,
                     const char* fault) {
  const std::optional<app::Rescue> rescue = app::RescueUnsavedBulletin(state);
  terminal::SetCrashRescueBytes("");  // kept now, or tried everywhere
  terminal.Restore();
  if (fault != nullptr) ReportFatal(fault);
  if (rescue) std::fprintf(stderr, "%s\n", rescue->message.c_str());
}

// --view: the display file on the real terminal, put back on every way out.
int ViewOnTerminal(const std::string& name, const std::string& bytes) {
  std::unique_ptr<terminal::TerminalBackend> terminal;
  try {
    terminal = std::make_unique<terminal::TerminalBackend>();
  } catch (const std::exception& e) {
    ReportFatal(e.what());
    return 1;
  }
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

}  // namespace

int main(int argc, char** argv) {
  // Past the file-size limit a write is to fail like one to a full disk
  // (EFBIG), not end the program with the operator's text in it.
  std::signal(SIGXFSZ, SIG_IGN);
  // Arguments are answered before the terminal is touched.
  if (const auto code = app::HandleCommandLine(argc, argv, ViewOnTerminal)) return *code;

  std::unique_ptr<terminal::TerminalBackend> terminal;
  try {
    terminal = std::make_unique<terminal::TerminalBackend>();
  } catch (const std::exception& e) {
    ReportFatal(e.what());
    return 1;
  }

  ui::Toolkit toolkit(*terminal);
  app::AppState state(toolkit, os::LocalDate);
  // Should the program crash, the text as of its last wait for a key goes to
  // the first of these files that can be made.
  std::vector<terminal::CrashRescueFile> crash_files;
  for (const app::RescueCandidate& c : app::CrashRescueCandidates(app::RescuePlaces())) {
    crash_files.push_back({c.path, static_cast<mode_t>(c.mode), app::QuotedName(c.path)});
  }
  terminal::SetCrashRescueFiles(std::move(crash_files));
  // The bytes are made anew at every wait, in memory kept from one to the next.
  // Unsaved edits, as HasUnsavedEdits has them, are a bulletin unlike the
  // one saved whose rescue bytes are not empty: those bytes say it at once.
  terminal->SetWaitHook([&state, bytes = std::string()]() mutable {
    if (state.bulletin != state.saved_bulletin) {
      app::RescueBytes(state.bulletin, bytes);
    } else {
      bytes.clear();
    }
    terminal::SetCrashRescueBytes(bytes);
  });
  try {
    const app::ShellOutcome outcome = app::RunShell(state);
    terminal::SetCrashRescueBytes("");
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
