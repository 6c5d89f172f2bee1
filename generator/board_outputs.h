// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// The display files that Generate writes for the boards of the settings
// (generator/output_settings.h), each named as its board looks it up:
//
//   plain       NAME.ASC and NAME.ANS, as ever
//   synchronet  NAME.ASC with Ctrl-A codes
//   mystic, enigma, renegade
//               NAME.ASC with pipe codes
//   wwiv        NAME.MSG with pipe codes
//   pcboard     NAME, no extension, with @X codes
//   utf8        NAME.UTF8, ANSI in UTF-8
//
// Every coded file shows the cells of NAME.ANS (generator/board_codes.h).
// A target whose name would be one that an earlier target of the list
// writes goes, whole, into a folder beside the bulletin named after it
// ("synchronet/NEWS.ASC"). With lower_case the extensions are in lower case.
// With sauce every ANSI file (NAME.ANS, NAME.UTF8) ends with a SAUCE record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/bulletin.h"
#include "generator/output_settings.h"
#include "os/clock.h"

namespace generator {

struct OutputBytes {
  std::string folder;  // the target's folder, to be made first; or empty
  std::string path;
  std::string bytes;
  Target target = Target::kPlain;
};

// The files for the bulletin under `base` (its path without extension), in
// the order of the targets.
std::vector<OutputBytes> BoardOutputs(const std::string& base, const document::Bulletin& bulletin,
                                      bool clear_screen, std::string_view bbs_name,
                                      const os::Clock& clock, const OutputSettings& settings);

// Writes each file in turn, making its folder first, except one that
// already holds its bytes: that one is left as it is, its time included, as
// the boards' scans for new bulletins go by it. Throws os::FileError at the
// first failure; the files before it are written.
void WriteOutputs(const std::vector<OutputBytes>& outputs);

// BoardOutputs, then WriteOutputs.
void WriteBoardFiles(const std::string& base, const document::Bulletin& bulletin, bool clear_screen,
                     std::string_view bbs_name, const os::Clock& clock,
                     const OutputSettings& settings);

}  // namespace generator
