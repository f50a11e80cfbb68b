/*
 * Pins how 19-character date-time texts turn into DateTime values and back. Texts go in through
 * ParseTimeText, which answers with an optional that is empty when the text is refused, and values
 * come out through FormatTimeText. Beyond the round trip, the tests cover arithmetic across day
 * and year ends, extra characters after the seconds, and the earliest and latest texts that can be
 * written. They share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "game/rules/TimeText.h"
#include "game/server/ServerConstants.h"

namespace {
using namespace YorlaAPI;
using namespace std::chrono;

TEST(TimeText, RoundTrip) {
  for (const char* text : {"2020-03-01T09:05:00", "2024-02-29T23:59:59", "1969-12-31T23:59:59", "0001-01-01T00:00:00",
                           "9999-12-31T23:59:59", "2000-01-01T00:00:00"}) {
    auto t = ParseTimeText(text);
    // Stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(t.has_value()) << text;
    EXPECT_EQ(FormatTimeText(*t), text);
  }
  EXPECT_EQ(FormatTimeText(DateTime{}), "1970-01-01T00:00:00");
}

TEST(TimeText, AddsSecondsAcrossDaysAndCompares) {
  const auto t = ParseTimeText("2020-02-28T23:50:00");
  ASSERT_TRUE(t.has_value());
  const DateTime due = *t + ServerConstants::heartRefillTime;
  // 23:50:00 plus 900 s passes midnight, and 2020 is a leap year, so the next day is 29 February.
  EXPECT_EQ(FormatTimeText(due), "2020-02-29T00:05:00");
  EXPECT_EQ(FormatTimeText(*ParseTimeText("2021-12-31T23:59:30") + seconds{45}), "2022-01-01T00:00:15");
  EXPECT_LT(*t, due);
  EXPECT_EQ(due - *t, seconds{900});
}

TEST(TimeText, LongerServerTextsReadTheirFirst19Characters) {
  const auto expected = ParseTimeText("2020-03-01T09:05:00");
  ASSERT_TRUE(expected.has_value());
  for (const char* text : {"2020-03-01T09:05:00.123456", "2020-03-01T09:05:00+09:00", "2020-03-01T09:05:00Z",
                           "2020-03-01T09:05:00.5+09:00", "2020-03-01T09:05:00 garbage"})
    EXPECT_EQ(ParseTimeText(text), expected) << text;
}

TEST(TimeText, InvalidTextsReadAsNothing) {
  // Some of these are 19 characters long on purpose, such as "2020-3-01T09:05:00x" and
  // "+020-03-01T09:05:00", so a length check alone does not refuse them.
  for (const char* text : {"",
                           "2020-03-01T09:05:0",
                           "2020-03-01",
                           "2020-13-01T00:00:00",
                           "2020-00-10T00:00:00",
                           "2021-02-29T00:00:00",
                           "2020-02-30T00:00:00",
                           "2020-04-31T00:00:00",
                           "2020-03-00T00:00:00",
                           "2020-03-01T24:00:00",
                           "2020-03-01T09:60:00",
                           "2020-03-01T09:05:60",
                           "2020-03-01 09:05:00",
                           "03/01/2020 09:05:00",
                           "0000-01-01T00:00:00",
                           "2020-3-01T09:05:00x",
                           "+020-03-01T09:05:00",
                           "2020-03-01T09:05:0a",
                           "2020-03-01t09:05:00",
                           " 2020-03-01T09:05:00"})
    EXPECT_FALSE(ParseTimeText(text).has_value()) << text;
}

TEST(TimeText, WritesWholeSecondsAndStaysNineteenCharacters) {
  const local_time<milliseconds> before{milliseconds{-500}};
  EXPECT_EQ(FormatTimeText(before), "1969-12-31T23:59:59");  // cut towards the past, not towards 0
  const local_time<milliseconds> after{milliseconds{1999}};
  EXPECT_EQ(FormatTimeText(after), "1970-01-01T00:00:01");
  // 400000000000 s is over 12,000 years, so the result is held at the last four-digit year and the
  // text keeps its length.
  EXPECT_EQ(FormatTimeText(DateTime{seconds{400000000000LL}}), "9999-12-31T23:59:59");
  EXPECT_EQ(FormatTimeText(DateTime{seconds{-400000000000LL}}), "0001-01-01T00:00:00");
}

}  // namespace
