#include "document/labels.h"

#include <gtest/gtest.h>

namespace {

using document::LabelStyle;

os::Clock FixedClock(int y, int m, int d) {
  return [=] { return os::CalendarDate{y, m, d}; };
}

TEST(DateTextTest, FormatsMonthDayAndYear) {
  const struct {
    os::CalendarDate date;
    const char* text;
  } cases[] = {
      {{1994, 1, 5}, "January 5, 1994"},     {{2024, 3, 7}, "March 7, 2024"},
      {{2024, 9, 30}, "September 30, 2024"}, {{2000, 2, 29}, "February 29, 2000"},
      {{2026, 12, 22}, "December 22, 2026"}, {{1999, 12, 31}, "December 31, 1999"},
  };
  for (const auto& c : cases) EXPECT_EQ(document::DateTextFor(c.date), c.text);
}

TEST(DateTextTest, JulianDayRoundTripsEveryDayOfFourCenturies) {
  long previous = document::JulianDayNumber({1799, 12, 31});
  for (int y = 1800; y < 2200; ++y) {
    for (int m = 1; m <= 12; ++m) {
      static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      const int days = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
      for (int d = 1; d <= days; ++d) {
        const long jdn = document::JulianDayNumber({y, m, d});
        ASSERT_EQ(jdn, previous + 1) << y << "-" << m << "-" << d;
        ASSERT_EQ(document::DateFromJulianDay(jdn), (os::CalendarDate{y, m, d}));
        previous = jdn;
      }
    }
  }
  EXPECT_EQ(document::JulianDayNumber({2000, 1, 1}), 2451545);
}

TEST(DateTextTest, MonthOutsideTheYearFallsBackToJanuary) {
  EXPECT_EQ(document::MonthName(0), "January");
  EXPECT_EQ(document::MonthName(13), "January");
  EXPECT_EQ(document::MonthName(9), "September");
}

TEST(LabelTest, DecorationsOfTheThreeStyles) {
  const auto clock = FixedClock(1994, 1, 5);
  const std::string name = "The Lantern Hollow Board";
  EXPECT_EQ(document::TitleLabel(LabelStyle::kScreen, name),
            "\xFE\xDD The Lantern Hollow Board \xDE\xFE");
  EXPECT_EQ(document::DateLabel(LabelStyle::kScreen, clock), "\xFE\xDD January 5, 1994 \xDE\xFE");
  EXPECT_EQ(document::TitleLabel(LabelStyle::kAscii, name), "-= The Lantern Hollow Board =-");
  EXPECT_EQ(document::DateLabel(LabelStyle::kAscii, clock), "-= January 5, 1994 =-");
  const std::string ansi_title = document::TitleLabel(LabelStyle::kAnsi, name);
  const std::string ansi_date = document::DateLabel(LabelStyle::kAnsi, clock);
  EXPECT_EQ(ansi_title,
            "\x1b[1m\x1b[33;44m\xFE\xDD The Lantern Hollow Board \xDE\xFE\x1b[0m\x1b[34;46m");
  EXPECT_EQ(ansi_date, "\x1b[1m\x1b[33;44m\xFE\xDD January 5, 1994 \xDE\xFE\x1b[0m\x1b[30;46m");
  EXPECT_EQ(ansi_title.size(), 54u);
  EXPECT_EQ(ansi_date.size(), 45u);
}

TEST(LabelTest, EmptyNameLeavesTwoSpacesBetweenTheHalves) {
  EXPECT_EQ(document::TitleLabel(LabelStyle::kScreen, ""), "\xFE\xDD  \xDE\xFE");
  EXPECT_EQ(document::TitleLabel(LabelStyle::kAscii, ""), "-=  =-");
}

TEST(LabelTest, LabelsAreCutAt255Bytes) {
  const struct {
    LabelStyle style;
    std::size_t name_len;
    std::size_t label_len;
  } cases[] = {
      {LabelStyle::kScreen, 249, 255}, {LabelStyle::kScreen, 250, 255},
      {LabelStyle::kAscii, 300, 255},  {LabelStyle::kAnsi, 225, 255},
      {LabelStyle::kAnsi, 224, 254},   {LabelStyle::kScreen, 100, 106},
  };
  for (const auto& c : cases) {
    const std::string name(c.name_len, 'N');
    const std::string label = document::TitleLabel(c.style, name);
    EXPECT_EQ(label.size(), c.label_len) << c.name_len;
  }
  // Past the cut the closing decoration is lost from its end.
  const std::string cut = document::TitleLabel(LabelStyle::kAscii, std::string(250, 'N'));
  EXPECT_EQ(cut.substr(250), "NNN =");
}

TEST(LabelTest, EveryDateLabelReadsTheClockAgain) {
  int calls = 0;
  const os::Clock clock = [&calls] {
    ++calls;
    return calls == 1 ? os::CalendarDate{2024, 12, 31} : os::CalendarDate{2025, 1, 1};
  };
  EXPECT_EQ(document::DateLabel(LabelStyle::kAscii, clock), "-= December 31, 2024 =-");
  EXPECT_EQ(document::DateLabel(LabelStyle::kAscii, clock), "-= January 1, 2025 =-");
}

}  // namespace
