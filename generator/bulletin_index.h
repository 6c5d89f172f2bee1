// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// The lists of bulletins that some boards keep, for a directory of
// bulletins: each bulletin numbered from 1 in the order given (the order of
// the names) and titled with its first line of text that is not blank.
//
//   synchronet  bullseye.cfg, the list that the Bullseye bulletin module
//               reads: "0" on the first line (the module counts from 1),
//               then on line n + 1 the path from the root of bulletin n's
//               Synchronet file; and bullseye.asc, the menu the module shows
//               (Ctrl-A codes)
//   renegade    BULLETIN.ANS and BULLETIN.ASC, the bulletin menu in ANSI and
//               pipe codes; the bulletins themselves are also written as
//               BULLETn.ANS and BULLETn.ASC (generator/board_outputs.h)
//   pcboard     BLT, the bulletin menu in @X codes, and BLT.LST, the list of
//               the bulletins' files: one record of 30 bytes each, the name
//               of bulletin n's PCBoard file padded with blanks, with no line
//               ends (PCBoard, run in DOS, has a path of its own for the
//               folder; the name is all the two share)
//
// The other targets keep no list. A menu has one row for each bulletin: its
// number, right-aligned in three columns, two blanks and its title, in light
// grey on black. Each target's files go where its bulletins' files go: into
// its folder when it clashes with an earlier target (TargetFolder). With
// lower_case the extensions are in lower case; with sauce BULLETIN.ANS ends
// with a SAUCE record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/bulletin.h"
#include "generator/board_outputs.h"
#include "generator/output_settings.h"
#include "os/clock.h"

namespace generator {

// PCBoard's records of BLT.LST hold a name of up to 30 bytes.
inline constexpr std::size_t kPcboardListNameSize = 30;

// The first line of the bulletin's text that is not blank, without the
// blanks around it; empty for an empty bulletin.
std::string BulletinTitle(const document::Bulletin& bulletin);

struct IndexedBulletin {
  std::string title;
  std::vector<OutputBytes> files;  // its files, as BoardOutputs made them
};

struct IndexError {
  std::string what;  // in words fit for an error message
};

// The list files for the bulletins of `directory` ("" or a path ending in
// "/", as their files' paths begin), in their order; `absolute_directory`
// is the same directory from the root, for the paths in bullseye.cfg.
// Nothing, with `error`, when a PCBoard file's name is too long for BLT.LST
// or a list would take the name of one of the bulletins' files.
std::optional<std::vector<OutputBytes>> IndexOutputs(
    const std::string& directory, const std::string& absolute_directory,
    const std::vector<IndexedBulletin>& bulletins, std::string_view bbs_name,
    const os::Clock& clock, const OutputSettings& settings, IndexError& error);

}  // namespace generator
