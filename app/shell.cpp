#include "app/shell.h"

#include <chrono>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/bulletin_operands.h"
#include "app/configuration.h"
#include "app/load_bulletin.h"
#include "app/main_menu.h"
#include "app/quoted_name.h"
#include "app/recovery_offer.h"
#include "app/rescue.h"
#include "document/version.h"
#include "editor/edit_bulletin.h"
#include "editor/wrap_rules.h"
#include "generator/generate_dialog.h"
#include "os/directory_listing.h"
#include "os/file_error.h"
#include "os/file_status.h"
#include "ui/display_name.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace app {
namespace {

constexpr std::uint8_t kPlainAttr = 0x0F;
constexpr std::uint8_t kDesktopChar = 0xB0;
constexpr std::uint8_t kStatusAttr = 0x15;
constexpr std::uint8_t kStatusTextAttr = 0x1B;
constexpr const char* kStatusText = "Written by Otto Brenvik";
// The widest line of the error window: a long path is shortened in its
// middle to fit, so that what failed and the file's name both show.
constexpr int kErrorLineWidth = 60;

void PaintDesktop(ui::Screen& screen) {
  screen.FillScreen(kPlainAttr, kDesktopChar);
  screen.FillRect(1, ui::kScreenRows, ui::kScreenCols, ui::kScreenRows, kStatusAttr, ' ');
  screen.WriteCentered(ui::kScreenRows, kStatusTextAttr, kStatusText);
}

// The first editor screen of the run also says what the configuration file
// could not show.
void EditInPlace(AppState& state, std::vector<std::string> notices = {}) {
  if (!state.start_notice.empty()) {
    notices.insert(notices.begin(), state.start_notice);
    state.start_notice.clear();
  }
  editor::EditBulletin(state.toolkit, state.bulletin, state.bbs_name, state.clock, notices,
                       &state.undo);
}

// New and Load replace the bulletin: text in it that no file holds goes to
// a rescue file first, as at a quit, and `notices` gets the line that says
// where, for the screen that comes next. False when it could be kept
// nowhere: the operator is told, and the bulletin must stay as it is.
bool KeepUnsavedText(AppState& state, std::vector<std::string>& notices) {
  const std::optional<Rescue> rescue = RescueUnsavedBulletin(state);
  if (!rescue) return true;
  if (rescue->path.empty()) {
    const std::string prefix = std::string(kCommandName) + ": ";
    const std::string why = rescue->message.rfind(prefix, 0) == 0
                                ? rescue->message.substr(prefix.size())
                                : rescue->message;
    ui::ShowMessageBox(state.toolkit, "Error",
                       {"The unsaved text could not be kept in a file:", ui::DisplayName(why), "",
                        "The bulletin in memory is unchanged."});
    return false;
  }
  notices.push_back("Unsaved text kept in " + ui::DisplayName(KeptPlace(rescue->path)) + ".");
  return true;
}

// Esc was typed while a FIFO or device would not take a file.
struct WriteCancelled {
  std::string path;
};

// How long a write waits for a FIFO or device before the status line says so.
constexpr auto kWritingNoticeAfter = std::chrono::seconds(1);

// Writes the dialog's files. A FIFO or device that does not take them (a
// stalled printer, a reader that never reads) is waited on with the status
// line saying so after a second, and Esc cancels the write (WriteCancelled).
bool WriteHearingEsc(AppState& state, generator::DialogMode mode,
                     const generator::DialogAnswer& answer) {
  ui::Screen& screen = state.toolkit.screen();
  const auto start = std::chrono::steady_clock::now();
  std::optional<ui::ScreenImage> before;
  struct PutBack {
    ui::Screen& screen;
    std::optional<ui::ScreenImage>& image;
    ~PutBack() {
      if (image) screen.Restore(*image);
    }
  } put_back{screen, before};
  return generator::WriteDialogFiles(
      mode, answer, state.bulletin, state.bbs_name, state.clock, state.output_settings,
      [&](const std::string& path) {
        if (!before && std::chrono::steady_clock::now() - start >= kWritingNoticeAfter) {
          before = screen.Save();
          const ui::RegionScope whole(screen, ui::kWholeScreen);
          const std::uint8_t attr = std::as_const(screen).At(1, ui::kScreenRows).attr;
          screen.FillRect(1, ui::kScreenRows, ui::kScreenCols, ui::kScreenRows, attr, ' ');
          screen.WriteCentered(
              ui::kScreenRows, attr,
              "Writing " + ui::ShortenInMiddle(ui::DisplayName(path), 50) + "... (Esc cancels)");
          state.toolkit.Present();
        }
        if (state.toolkit.EscTypedMeanwhile()) throw WriteCancelled{path};
      });
}

// The name and the option accepted are kept in the state before any file is
// written.
void GenerateOrSave(AppState& state, generator::DialogMode mode) {
  state.dialog_mode = mode;
  const std::optional<generator::DialogAnswer> answer =
      generator::GenerateDialog(state.toolkit, mode);
  if (!answer) return;
  state.save_as_name = answer->save_as_name;
  state.clear_screen_option = answer->clear_screen_option;
  if (mode == generator::DialogMode::kGenerate && state.settings_error &&
      !answer->save_as_name.empty()) {
    // The refusal, then the choices it gives in brackets, on a line of
    // their own.
    const std::string& what = *state.settings_error;
    const auto choices = what.find(" (");
    std::vector<std::string> lines = {"The board's settings are refused:",
                                      ui::DisplayName(what.substr(0, choices))};
    if (choices != std::string::npos) lines.push_back(ui::DisplayName(what.substr(choices + 1)));
    lines.push_back("");
    lines.push_back("Nothing was written. The bulletin in memory is unchanged.");
    ui::ShowMessageBox(state.toolkit, "Error", lines);
    return;
  }
  bool written = false;
  try {
    written = WriteHearingEsc(state, mode, *answer);
  } catch (const WriteCancelled& cancelled) {
    ui::ShowMessageBox(
        state.toolkit, "Write cancelled",
        {"The write to " + ui::ShortenInMiddle(ui::DisplayName(cancelled.path), 40),
         "was cancelled: it took nothing more.", "", "The bulletin in memory is unchanged."});
    return;
  }
  if (written && mode == generator::DialogMode::kSave) {
    // The file holds the whole bulletin.
    state.saved_bulletin = state.bulletin;
  }
}

// The end of a Load: the file's text replaces the whole bulletin, and the
// editor opens on it.
void OpenLoaded(AppState& state, document::Bulletin& loaded, const document::BulletinRead& read) {
  std::vector<std::string> notices;
  if (read.replaced != 0) notices.push_back(ReplacedText(read.replaced) + ".");
  if (!KeepUnsavedText(state, notices)) return;
  // The file holds this text as the editor is about to show it, filled
  // into paragraphs: opening it changes nothing that is not saved.
  editor::RewrapAll(loaded.lines);
  state.bulletin = loaded;
  state.saved_bulletin = loaded;
  state.undo.Clear();  // the text it replaced is in the rescue file
  if (read.left_out != 0) notices.push_back(LeftOutText(read.left_out) + ".");
  EditInPlace(state, notices);
}

// The bulletin named on the command line, opened as Load opens a file; a
// name that is not there yet is a new bulletin, which Save then writes.
void OpenNamedFile(AppState& state, const std::string& name) {
  if (NamesADisplayFile(name)) {
    const std::string what = "Could not open ";
    ui::ShowMessageBox(state.toolkit, "Error",
                       {what + ui::ShortenInMiddle(ui::DisplayName(name),
                                                   kErrorLineWidth - static_cast<int>(what.size())),
                        "It is a display file, which Generate writes; open its .BUL.", "",
                        "The bulletin in memory is unchanged."});
    return;
  }
  try {
    LoadNamedBulletin(state.toolkit, name,
                      [&](document::Bulletin& loaded, const document::BulletinRead& read) {
                        OpenLoaded(state, loaded, read);
                      });
  } catch (const os::FileError& error) {
    // Error 2: no such file in a directory that is there.
    if (error.code() != 2 || error.op() != os::FileOp::kOpen || error.path() != name) throw;
    EditInPlace(state, {"New file"});
  }
}

void Dispatch(AppState& state) {
  std::vector<std::string> notices;
  switch (state.menu_choice) {
    case kMenuNew:
      if (!KeepUnsavedText(state, notices)) break;
      document::ClearBulletin(state.bulletin);
      state.undo.Clear();  // the text it replaced is in the rescue file
      EditInPlace(state, notices);
      break;
    case kMenuLoad:
      LoadBulletin(state.toolkit,
                   [&](document::Bulletin& loaded, const document::BulletinRead& read) {
                     OpenLoaded(state, loaded, read);
                   });
      break;
    case kMenuEdit:
      EditInPlace(state);
      break;
    case kMenuGenerate:
      GenerateOrSave(state, generator::DialogMode::kGenerate);
      break;
    case kMenuSave:
      GenerateOrSave(state, generator::DialogMode::kSave);
      break;
    default:
      break;
  }
}

// A failed file operation inside a command stops that command only: the
// operator learns what failed and keeps the bulletin.
void ShowFileError(ui::Toolkit& toolkit, const os::FileError& error) {
  const std::string failed = "Could not " + os::FileOpName(error.op()) + " ";
  const int room = kErrorLineWidth - static_cast<int>(failed.size());
  std::vector<std::string> lines = {
      "Error " + std::to_string(error.code()) + ": " + error.text(),
      failed + ui::ShortenInMiddle(ui::DisplayName(error.path()), room)};
  if (!error.detail().empty()) lines.push_back("(" + error.detail() + ")");
  lines.push_back("");
  lines.push_back("The bulletin in memory is unchanged.");
  ui::ShowMessageBox(toolkit, "Error", lines);
}

// The quit found no place that takes the unsaved text: the operator learns
// where it was tried, and quits without it only with Q or Esc. True to quit.
bool ConfirmLoss(ui::Toolkit& toolkit, const Rescue& rescue) {
  std::vector<std::string> lines = {"The unsaved bulletin could not be kept.", "Tried:"};
  for (const std::string& dir : rescue.tried) lines.push_back("  " + ui::DisplayName(dir));
  lines.push_back("");
  if (rescue.over_size_limit) {
    // No other place helps: the limit holds for every file of the process.
    lines.push_back("Go back and shorten it, or raise the limit (ulimit -f)");
    lines.push_back("in the shell that starts the program.");
  } else {
    lines.push_back("Make room there, or go back and save it elsewhere.");
  }
  const int key = ui::ShowMessageBox(toolkit, "Text not kept", lines,
                                     "Q or Esc: quit without it.  Any other key: back");
  return key == 'q' || key == 'Q' || key == ui::key::kEsc;
}

// A command run from the main loop: a failed file operation or a lack of
// memory stops only the command.
template <typename Command>
void RunCommand(AppState& state, const Command& command) {
  try {
    command();
  } catch (const os::FileError& error) {
    ShowFileError(state.toolkit, error);
  } catch (const std::bad_alloc&) {
    // A command that ran out of memory (the chooser in a directory of
    // millions of names) stops; what it had taken is free again by now.
    ui::ShowMessageBox(
        state.toolkit, "Error",
        {"Not enough memory to finish the command.", "", "The bulletin in memory is kept."});
  }
}

}  // namespace

std::string LeftOutText(std::uint64_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") +
         " of text did not fit in 100 lines and were left out";
}

std::string ReplacedText(std::uint64_t characters) {
  return std::to_string(characters) +
         (characters == 1 ? " character not in code page 437 was"
                          : " characters not in code page 437 were") +
         " read as '?'";
}

std::string RuntimeErrorReport(const os::FileError& error) {
  const std::string prefix = std::string(kCommandName) + ": ";
  return prefix + os::RuntimeErrorLine(error) + "\n" + prefix + error.what() + ": " +
         QuotedName(error.path()) + (error.detail().empty() ? "" : ": " + error.detail()) + "\n";
}

ShellOutcome RunShell(AppState& state, const std::string& start_file) {
  ui::Screen& screen = state.toolkit.screen();
  // The board directory that recovery and rescue files name.
  if (state.recovery.board_directory.empty())
    state.recovery.board_directory = os::CurrentDirectory().value_or("");
  try {
    const std::uint64_t replaced = ReadConfiguration(state.bbs_name);
    if (replaced != 0)
      state.start_notice = kConfigurationFileName + (": " + ReplacedText(replaced)) + ".";
    const std::string configuration = FindConfigurationFile(".");
    generator::SettingsError bad;
    if (os::FileExists(configuration) &&
        !ReadOutputSettings(configuration, state.output_settings, bad)) {
      state.settings_error = bad.what;
    }
  } catch (const os::FileError& error) {
    return ShellOutcome{error.code(), RuntimeErrorReport(error), false, std::nullopt};
  }
  screen.FillScreen(kPlainAttr, ' ');
  state.desktop_image = ui::ScreenImage{};
  // The keyboard repeat rate belongs to the terminal; nothing to set here.
  state.main_menu = BuildMainMenu();
  PaintDesktop(screen);
  state.desktop_image = screen.Save();
  document::ClearBulletin(state.bulletin);
  state.undo.Clear();
  // What a killed session left is offered before anything else; the text
  // loaded from it is edited first, and a file named at start then waits.
  if (OfferRecoveries(state)) {
    screen.ResetRegion();
    EditInPlace(state, {"Recovered text: no file holds it yet."});
  } else if (!start_file.empty()) {
    // The file named opens as Load would open it, over the menu, to which
    // Esc and F10 then go.
    state.main_menu.Draw(state.toolkit);
    state.desktop_image = screen.Save();
    screen.ResetRegion();
    state.menu_choice = kMenuLoad;
    RunCommand(state, [&] { OpenNamedFile(state, start_file); });
  }

  std::optional<Rescue> rescue;
  for (;;) {
    screen.Restore(state.desktop_image);
    state.menu_choice = static_cast<std::uint8_t>(RunMainMenu(state));
    state.desktop_image = screen.Save();
    screen.ResetRegion();
    state.dialog_mode.reset();
    RunCommand(state, [&state] { Dispatch(state); });
    if (state.menu_choice == kMenuEscape || state.menu_choice == kMenuQuit) {
      // Nothing the operator typed goes with the quit; text that can be kept
      // nowhere keeps the program running unless the operator says otherwise.
      rescue = RescueUnsavedBulletin(state);
      if (!rescue || !rescue->path.empty() || ConfirmLoss(state.toolkit, *rescue)) break;
    }
  }
  if (rescue && !rescue->path.empty()) rescue->message = KeptNotice(rescue->path);

  state.toolkit.HideMouse();
  state.desktop_image = ui::ScreenImage{};
  screen.ResetRegion();
  screen.SetTextColor(15, 0);
  screen.ClearRegion();
  const std::string farewell = std::string("Thanks for using ") + kProgramName + " ";
  screen.Write(farewell);
  screen.Write(document::kVersion);
  // The farewell stays in the screen model and is not presented here: the
  // terminal shows it on its normal screen once the alternate screen is gone.
  // Text that could be kept nowhere is a failure, even after the farewell.
  const int exit_code = rescue && rescue->path.empty() ? 1 : 0;
  return ShellOutcome{exit_code, farewell + document::kVersion, true, std::move(rescue)};
}

}  // namespace app
