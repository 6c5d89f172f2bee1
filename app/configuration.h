// app/: the program itself: start-up, the main menu and main loop, the
// command line, the configuration file and the rescue of unsaved text.
//
// The configuration file: the board's name on its first line.
#pragma once

#include <cstdint>
#include <string>

#include "generator/output_settings.h"

namespace app {

inline constexpr const char* kConfigurationFileName = "Wrenslt.CFG";
inline constexpr const char* kDefaultBbsName = "The Lantern Hollow Board";

// The name under which the configuration file stands in `dir`: an entry
// whose name equals "Wrenslt.CFG" ignoring case (an exact match first), or
// "Wrenslt.CFG" itself when there is none.
std::string FindConfigurationFile(const std::string& dir);

// Reads the board's name from the first line of the existing file `name`
// into `bbs_name`: the characters up to the first CR, LF or 0x1A, at most
// 255 of them, from a UTF-8 text each one as its code page 437 byte
// (document/text_encoding.h), from any other the bytes as they stand.
// Returns how many characters code page 437 lacks, each read as '?'. Throws
// os::FileError (error 2 when there is no such file).
std::uint64_t ReadBbsName(const std::string& name, std::string& bbs_name);

// Reads the board's settings, the lines after the first of the existing
// file `name` (generator::ParseSettingsLines), over `settings`. False, with
// `error` naming the file and the bad line, for a bad one. Throws
// os::FileError.
bool ReadOutputSettings(const std::string& name, generator::OutputSettings& settings,
                        generator::SettingsError& error);

// Reads the board's name from the configuration file in the current
// directory into `bbs_name`, or creates the file with the default name,
// which `bbs_name` then takes. Returns ReadBbsName's count of '?', or 0.
// Throws os::FileError on the first failed file operation.
std::uint64_t ReadConfiguration(std::string& bbs_name);

}  // namespace app
