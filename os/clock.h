// os/: the operating system's files, directories and clock, for every layer
// above; it knows nothing of screens.
//
// Today's date. Whoever needs it takes a Clock, so tests fix the day.
#pragma once

#include <functional>

namespace os {

struct CalendarDate {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  bool operator==(const CalendarDate&) const = default;
};

using Clock = std::function<CalendarDate()>;

// The local calendar date, read anew at every call.
CalendarDate LocalDate();

}  // namespace os
