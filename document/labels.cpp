#include "document/labels.h"

#include <algorithm>

namespace document {
namespace {

constexpr std::size_t kLabelCapacity = 255;

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

enum class Which { kTitle, kDate };

// The colour sequences around an Ansi label: bold yellow on blue, then the
// reset and the colour of what follows the label on its row.
constexpr std::string_view kAnsiOpen = "\x1b[1m\x1b[33;44m";
constexpr std::string_view kAnsiTitleClose = "\x1b[0m\x1b[34;46m";
constexpr std::string_view kAnsiDateClose = "\x1b[0m\x1b[30;46m";
static_assert(kAnsiTitleClose.size() == kAnsiDateClose.size());

// What a label shows: the text in its visible decoration.
std::string Shown(LabelStyle style, std::string_view text) {
  const bool ascii = style == LabelStyle::kAscii;
  std::string out = ascii ? "-= " : "\xFE\xDD ";
  out += text;
  out += ascii ? " =-" : " \xDE\xFE";
  return out;
}

// The shown part with the colour sequences of its style around it.
std::string Wrap(LabelStyle style, Which which, std::string_view shown) {
  if (style != LabelStyle::kAnsi) return std::string(shown);
  std::string out(kAnsiOpen);
  out += shown;
  out += which == Which::kTitle ? kAnsiTitleClose : kAnsiDateClose;
  return out;
}

std::string Decorate(LabelStyle style, Which which, std::string_view text) {
  std::string out = Wrap(style, which, Shown(style, text));
  if (out.size() > kLabelCapacity) out.resize(kLabelCapacity);
  return out;
}

}  // namespace

long JulianDayNumber(os::CalendarDate date) {
  const long y = date.year;
  const long m = date.month;
  const long d = date.day;
  return (1461 * (y + 4800 + (m - 14) / 12)) / 4 + (367 * (m - 2 - 12 * ((m - 14) / 12))) / 12 -
         (3 * ((y + 4900 + (m - 14) / 12) / 100)) / 4 + d - 32075;
}

os::CalendarDate DateFromJulianDay(long jdn) {
  long l = jdn + 68569;
  const long n = (4 * l) / 146097;
  l = l - (146097 * n + 3) / 4;
  const long i = (4000 * (l + 1)) / 1461001;
  l = l - (1461 * i) / 4 + 31;
  const long j = (80 * l) / 2447;
  const long day = l - (2447 * j) / 80;
  l = j / 11;
  const long month = j + 2 - 12 * l;
  const long year = 100 * (n - 49) + i + l;
  return os::CalendarDate{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

std::string MonthName(int month) {
  return (month >= 1 && month <= 12) ? kMonthNames[month - 1] : kMonthNames[0];
}

std::string DateTextFor(os::CalendarDate date) {
  const os::CalendarDate d = DateFromJulianDay(JulianDayNumber(date));
  return MonthName(d.month) + " " + std::to_string(d.day) + ", " + std::to_string(d.year);
}

std::string DateText(const os::Clock& clock) { return DateTextFor(clock()); }

std::string TitleLabel(LabelStyle style, std::string_view bbs_name) {
  return Decorate(style, Which::kTitle, bbs_name);
}

std::string HeaderTitleLabel(LabelStyle style, std::string_view bbs_name,
                             std::string_view date_label, int row_columns) {
  // A date label is never cut at 255 bytes.
  const std::size_t date_columns = LabelColumns(style, date_label);
  const auto row = static_cast<std::size_t>(std::max(row_columns, 0));
  // Labels that fill the row exactly touch, as they stand.
  const std::size_t decoration = Shown(style, "").size();
  if (bbs_name.size() + decoration + date_columns <= row) return TitleLabel(style, bbs_name);
  // Cut: the name shortened, its decoration whole, one space before the date.
  const std::size_t columns = date_columns < row ? row - 1 - date_columns : 0;
  const std::size_t name_room = columns > decoration ? columns - decoration : 0;
  return Wrap(style, Which::kTitle, Shown(style, bbs_name.substr(0, name_room)));
}

std::string DateLabel(LabelStyle style, const os::Clock& clock) {
  return Decorate(style, Which::kDate, DateText(clock));
}

std::size_t LabelColumns(LabelStyle style, std::string_view label) {
  const std::size_t sequences =
      style == LabelStyle::kAnsi ? kAnsiOpen.size() + kAnsiDateClose.size() : 0;
  return label.size() - std::min(sequences, label.size());
}

}  // namespace document
