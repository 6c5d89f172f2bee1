// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// The dialog behind Generate ANSI/ASCII and Save Bulletin: asks for the base
// name and, for Generate, the clear-screen option; then the files of the
// answer are written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/bulletin.h"
#include "generator/output_settings.h"
#include "os/clock.h"
#include "os/file_error.h"
#include "os/output_file.h"
#include "ui/toolkit.h"

namespace generator {

// Generate writes NAME.ASC and NAME.ANS, Save writes NAME.BUL.
enum class DialogMode { kGenerate, kSave };

// What the operator accepted.
struct DialogAnswer {
  // The name typed (in code page 437) as the file system spells it, which
  // the chooser shows back as typed; it may be empty.
  std::string save_as_name;
  // Whether the .ANS file clears the caller's screen first; false in Save.
  bool clear_screen_option = false;
};

// Runs the dialog of `mode` until it closes; its window is gone on return.
// Nothing when the dialog was cancelled. Everything is made anew for each
// call, so the field opens empty and the box unchecked.
std::optional<DialogAnswer> GenerateDialog(ui::Toolkit& toolkit, DialogMode mode);

// Writes the files of `mode` for the answer: in Generate those of the
// board's `settings` (generator/board_outputs.h). False, writing nothing,
// when its name is empty. Throws os::FileError when a write fails; what
// `while_waiting` throws (see os::OutputFile::SetWhileWaiting) passes on.
bool WriteDialogFiles(DialogMode mode, const DialogAnswer& answer,
                      const document::Bulletin& bulletin, std::string_view bbs_name,
                      const os::Clock& clock, const OutputSettings& settings = {},
                      const os::WaitObserver& while_waiting = {});

}  // namespace generator
