// The whole program on a scripted screen, driven by a byte stream turned
// into keys, clicks, drags and wheel turns anywhere on the screen: the menu,
// the editor, the Generate/Save dialog, the chooser, the error and help
// windows. Nothing may crash, hang or break the sanitizers' rules; when the
// events run out the terminal "hangs up". However the session ends (that
// hang-up or a quit from the menu), the text must be kept: a rescue file
// holds the bulletin as it stands, or, when none was written, a file in the
// directory reads back as exactly the bulletin.
//
// It runs in a scratch directory that it never leaves: "/" is never typed,
// so every name it saves under stays there, and a chooser that browses out
// of the directory is closed with Esc, so that nothing outside is loaded.
#include "app/shell.h"

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/recovery.h"
#include "app/rescue.h"
#include "document/bulletin.h"
#include "document/bulletin_file.h"
#include "editor/wrap_rules.h"
#include "fuzz_support.h"
#include "os/file_error.h"
#include "ui/backend.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

namespace fs = std::filesystem;
namespace key = ui::key;

class FuzzBackend : public ui::Backend {
 public:
  FuzzBackend(fuzz::Input& input, const std::string& home) : input_(input), home_(home) {}

  void Present(const ui::Screen& screen) override { screen_ = &screen; }
  void Beep() override {}

  ui::Event NextEvent() override {
    if (input_.empty() || ++events_ > 4000) throw ui::Interrupted(SIGHUP);
    if (screen_ && OutsideHome()) return ui::Event::Key(key::kEsc);
    ui::Event event = Decode();
    if (event.IsKey('/')) event.key = '\\';
    return event;
  }

 private:
  // A chooser is open on a directory other than the scratch directory.
  bool OutsideHome() const {
    if (screen_->Text(18, 3, 46).find(" Choose a file ") == std::string::npos) return false;
    for (int row = 4; row <= 22; ++row) {
      if (screen_->Text(19, row, 44).find(home_) != std::string::npos) return false;
    }
    return true;
  }

  ui::Event Decode() {
    static constexpr int kKeys[] = {key::kEnter,     key::kEsc,  key::kTab,  key::kShiftTab,
                                    key::kBackspace, key::kDel,  key::kIns,  key::kLeft,
                                    key::kRight,     key::kUp,   key::kDown, key::kHome,
                                    key::kEnd,       key::kPgUp, key::kPgDn, key::kCtrlPgUp,
                                    key::kCtrlPgDn,  key::kF1,   key::kF10,  key::kSpace,
                                    key::kCtrlC,     0,          0,          0};
    const int op = input_.Below(16);
    if (op < 5) return ui::Event::Key(32 + input_.Below(95));  // printable ASCII
    if (op < 6) return ui::Event::Key(input_.Byte());          // any byte
    if (op < 7) {
      static constexpr char kHot[] = "12345qQaAsSgGcCoOhH";
      const char c = kHot[input_.Below(static_cast<int>(sizeof kHot - 1))];
      return ui::Event::Key(input_.Below(2) ? c : key::AltLetter(c));
    }
    if (op < 12) {
      const int code = kKeys[input_.Below(static_cast<int>(std::size(kKeys)))];
      return ui::Event::Key(code != 0 ? code : key::kExtended + input_.Byte());
    }
    static constexpr ui::EventKind kKinds[] = {ui::EventKind::kMouseDown, ui::EventKind::kMouseUp,
                                               ui::EventKind::kMouseDrag, ui::EventKind::kWheelUp,
                                               ui::EventKind::kWheelDown};
    const ui::EventKind kind = kKinds[input_.Below(5)];
    // A few cells off the screen too, as a larger terminal reports them.
    const int col = 1 + input_.Below(84);
    const int row = 1 + input_.Below(28);
    return ui::Event::Mouse(kind, col, row, input_.Below(3) == 0);
  }

  fuzz::Input& input_;
  std::string home_;
  const ui::Screen* screen_ = nullptr;
  int events_ = 0;
};

// Some file under the directory, read as Load reads it and filled into
// paragraphs as the editor opens it, is the bulletin.
bool SomeFileHolds(const document::Bulletin& bulletin) {
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(".", ec)) {
    if (!entry.is_regular_file(ec)) continue;
    document::Bulletin read;
    try {
      document::ReadBulletinFile(entry.path().string(), read);
    } catch (const os::FileError&) {
      continue;
    }
    if (read == bulletin) return true;
    editor::RewrapAll(read.lines);
    if (read == bulletin) return true;
  }
  return false;
}

// What the session's end left behind.
void CheckKept(const app::AppState& state, const std::optional<app::Rescue>& rescue) {
  const document::Bulletin& bulletin = state.bulletin;
  for (const std::string& line : bulletin.lines) FUZZ_CHECK(line.size() <= document::kLineWidth);
  if (rescue) {
    FUZZ_CHECK(!rescue->path.empty());
    FUZZ_CHECK(fuzz::ReadFile(rescue->path) ==
               app::RecoveryFileBytes(app::RescueBytes(bulletin), state.recovery.board_directory));
  } else {
    FUZZ_CHECK(bulletin == document::Bulletin{} || SomeFileHolds(bulletin));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& home = fuzz::ScratchDir::Path();
  static const bool in_home = ::chdir(home.c_str()) == 0;
  FUZZ_CHECK(in_home);
  // Rescue files in the scratch directory, never the user's private state
  // directory: the one XDG_STATE_HOME names here cannot be made.
  static const bool no_state = ::setenv("XDG_STATE_HOME", "/dev/null", 1) == 0;
  FUZZ_CHECK(no_state);
  // A fresh directory for each input: the configuration, a bulletin to
  // load, a subdirectory to browse into.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(home)) fs::remove_all(entry.path(), ec);
  fuzz::WriteFile("Wrenslt.CFG", "Fuzz Board\r\n");
  fuzz::WriteFile("OLD.BUL", "An old bulletin\r\nwith two lines\r\n");
  fs::create_directory("SUB");
  fuzz::WriteFile("SUB/INNER.BUL", std::string(70, 'w') + "\r\n\x1A");

  fuzz::Input input(data, size);
  FuzzBackend backend(input, home);
  ui::Toolkit toolkit(backend);
  app::AppState state(toolkit, [] { return os::CalendarDate{1994, 1, 5}; });
  try {
    const app::ShellOutcome outcome = app::RunShell(state);
    // A quit from the menu: the farewell, with the rescue written before it.
    FUZZ_CHECK(outcome.farewell);
    CheckKept(state, outcome.rescue);
  } catch (const ui::Interrupted&) {
    CheckKept(state, app::RescueUnsavedBulletin(state));
  }
  return 0;
}
