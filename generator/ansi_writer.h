// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// NAME.ANS: the bulletin on coloured rows inside a box of code page 437 line
// characters, for callers whose terminals understand ANSI colour sequences.
// Every row shows 79 columns.
#pragma once

#include <string>
#include <string_view>

#include "document/bulletin.h"
#include "os/clock.h"
#include "os/file_error.h"
#include "os/output_file.h"

namespace generator {

// The whole .ANS file for the board's name and the date label (its Ansi
// decoration): n + 9 rows, each followed by CR LF, with "ESC[2J" in front of
// the first row when clear_screen is set. The title label is cut as in the
// .ASC file, so that the header row shows 79 columns like every other.
std::string AnsiBulletinBytes(const document::Bulletin& bulletin, bool clear_screen,
                              std::string_view bbs_name, std::string_view date_label);

// Builds the labels from bbs_name and the clock, then writes
// save_as_name + ".ANS". Throws os::FileError; an earlier file of that name is
// then left as it was. `while_waiting`: see os::OutputFile::SetWhileWaiting.
void WriteAnsiBulletin(const std::string& save_as_name, const document::Bulletin& bulletin,
                       bool clear_screen_option, std::string_view bbs_name, const os::Clock& clock,
                       const os::WaitObserver& while_waiting = {});

}  // namespace generator
