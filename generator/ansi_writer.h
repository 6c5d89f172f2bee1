// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// NAME.ANS: the bulletin on coloured rows inside a box of code page 437 line
// characters, for callers whose terminals understand ANSI colour sequences.
// Every row shows 79 columns while the header gap is not negative.
#pragma once

#include <string>
#include <string_view>

#include "document/bulletin.h"
#include "os/clock.h"

namespace generator {

// The whole .ANS file for the given title and date labels (their Ansi
// decorations): n + 9 rows, each followed by CR LF, with "ESC[2J" in front of
// the first row when clear_screen is set.
std::string AnsiBulletinBytes(const document::Bulletin& bulletin, bool clear_screen,
                              std::string_view title_label, std::string_view date_label);

// Builds the labels from bbs_name and the clock, then writes
// save_as_name + ".ANS". Throws os::FileError; an earlier file of that name is
// then left as it was.
void WriteAnsiBulletin(const std::string& save_as_name, const document::Bulletin& bulletin,
                       bool clear_screen_option, std::string_view bbs_name, const os::Clock& clock);

}  // namespace generator
