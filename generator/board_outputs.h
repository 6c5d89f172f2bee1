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
//
// A bulletin numbered in its directory's index (generator/bulletin_index.h)
// is also written, for renegade, under the names that Renegade's bulletin
// menu takes it by: BULLETn.ANS (the bytes of NAME.ANS) and BULLETn.ASC
// (those of the renegade NAME.ASC), n its number, beside its other files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/bulletin.h"
#include "generator/output_settings.h"
#include "os/clock.h"
#include "os/file_error.h"
#include "os/output_file.h"

namespace generator {

struct OutputBytes {
  std::string folder;  // the target's folder, to be made first; or empty
  std::string path;
  std::string bytes;
  Target target = Target::kPlain;
};

// The files for the bulletin under `base` (its path without extension), in
// the order of the targets; `index_number` is its number in the index of
// its directory, or 0 when none is written.
std::vector<OutputBytes> BoardOutputs(const std::string& base, const document::Bulletin& bulletin,
                                      bool clear_screen, std::string_view bbs_name,
                                      const os::Clock& clock, const OutputSettings& settings,
                                      int index_number = 0);

// The folder that the target's files go to for bulletins in `directory`
// ("" or a path ending in "/"): directory + the target's name when it
// clashes with an earlier target of the list, otherwise "" (the directory
// itself).
std::string TargetFolder(const std::string& directory, const OutputSettings& settings,
                         Target target);

// ".ASC", or ".asc" with lower_case: an extension as the settings name it.
std::string Extension(std::string_view upper, bool lower_case);

// Writes each file in turn, making its folder first, except one that
// already holds its bytes: that one is left as it is, its time included, as
// the boards' scans for new bulletins go by it. Throws os::FileError at the
// first failure; the files before it are written. `while_waiting` hears of
// a write that waits (os::OutputFile::SetWhileWaiting); what it throws
// passes on.
void WriteOutputs(const std::vector<OutputBytes>& outputs,
                  const os::WaitObserver& while_waiting = {});

// BoardOutputs, then WriteOutputs.
void WriteBoardFiles(const std::string& base, const document::Bulletin& bulletin, bool clear_screen,
                     std::string_view bbs_name, const os::Clock& clock,
                     const OutputSettings& settings, const os::WaitObserver& while_waiting = {});

}  // namespace generator
