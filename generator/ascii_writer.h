// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// NAME.ASC: the bulletin inside a frame of printable ASCII characters, for
// callers whose terminals show plain text.
#pragma once

#include <string>
#include <string_view>

#include "document/bulletin.h"
#include "os/clock.h"
#include "os/file_error.h"
#include "os/output_file.h"

namespace generator {

// The whole .ASC file for the board's name and the date label (its Ascii
// decoration): n + 8 rows, each followed by CR LF. The header row holds the
// title label, cut at its end when the two labels would leave no space
// between them, so that every row stays within the frame's 77 columns; the
// date label is always whole.
std::string AsciiBulletinBytes(const document::Bulletin& bulletin, std::string_view bbs_name,
                               std::string_view date_label);

// Builds the labels from bbs_name and the clock, then writes
// save_as_name + ".ASC". Throws os::FileError; an earlier file of that name is
// then left as it was. `while_waiting`: see os::OutputFile::SetWhileWaiting.
void WriteAsciiBulletin(const std::string& save_as_name, const document::Bulletin& bulletin,
                        std::string_view bbs_name, const os::Clock& clock,
                        const os::WaitObserver& while_waiting = {});

}  // namespace generator
