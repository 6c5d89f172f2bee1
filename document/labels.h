// document/: the bulletin, its line count, its .BUL file and its header labels.
//
// The header labels that head every bulletin, on the editing screen and in
// both display files, and today's date as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "os/clock.h"

namespace document {

enum class LabelStyle { kScreen, kAscii, kAnsi };

// "September 30, 2024": full month name, day and year without padding. The
// date goes through its Julian day number and back; a month outside 1..12
// gives "January".
std::string DateTextFor(os::CalendarDate date);
// The full English name of month 1..12; "January" for any other number.
std::string MonthName(int month);
// Today's date as text, reading the clock anew.
std::string DateText(const os::Clock& clock);

// Gregorian date to Julian day number and back (integer formulas).
long JulianDayNumber(os::CalendarDate date);
os::CalendarDate DateFromJulianDay(long jdn);

// The board's name in the decoration of `style`, cut at 255 bytes.
std::string TitleLabel(LabelStyle style, std::string_view bbs_name);
// The title label for a header row of `row_columns` (the display files' 61,
// the editor's 63) that it shares with `date_label` (of the same style),
// the date label at the row's end: whole
// when both fit in the row, touching when they fill it exactly; otherwise
// its name is shortened, its decoration kept whole, so that one space stands
// before the date label, which is whole. In the Ansi style its colour
// sequences stay whole around it.
std::string HeaderTitleLabel(LabelStyle style, std::string_view bbs_name,
                             std::string_view date_label, int row_columns = 61);

// Today's date in the decoration of `style`, cut at 255 bytes.
std::string DateLabel(LabelStyle style, const os::Clock& clock);

// The columns `label` (a title or date label of `style`, not cut at 255
// bytes) takes on its row: its bytes but, in the Ansi style, its colour
// sequences.
std::size_t LabelColumns(LabelStyle style, std::string_view label);

}  // namespace document
