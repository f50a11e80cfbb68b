/*
 * Converts between wall-clock times and their fixed 19-character text. Formatting clamps the time
 * and splits it into date and time of day; parsing checks the shape, then the digits, then the
 * ranges, and builds a time only when all of them hold.
 */
#include "game/rules/TimeText.h"

#include <algorithm>
#include <cstdio>

namespace YorlaAPI {
namespace {
using namespace std::chrono;

constexpr local_days firstDay = local_days{year{1} / January / 1};
constexpr DateTime lastSecond = local_days{year{9999} / December / 31} + hours{23} + minutes{59} + seconds{59};

// Reads `count` decimal digits at `pos`; nothing if any of them is not a digit.
std::optional<int> Digits(std::string_view s, std::size_t pos, std::size_t count) {
  int v = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}
}  // namespace

std::string FormatTimeText(DateTime t) {
  // Keeps the year at four digits, on which the fixed length of the result rests.
  t = std::clamp(t, DateTime(firstDay), lastSecond);
  // floor rounds towards the past, so the time of day is not negative before 1970: one second
  // before the epoch is 1969-12-31 plus 23:59:59.
  const local_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> hms{t - day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return std::string(buf, timeTextLength);
}

std::optional<DateTime> ParseTimeText(std::string_view text) {
  if (text.size() < timeTextLength) return std::nullopt;
  const std::string_view s = text.substr(0, timeTextLength);
  if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return std::nullopt;
  const auto y = Digits(s, 0, 4), mo = Digits(s, 5, 2), d = Digits(s, 8, 2);
  const auto h = Digits(s, 11, 2), mi = Digits(s, 14, 2), sec = Digits(s, 17, 2);
  if (!y || !mo || !d || !h || !mi || !sec) return std::nullopt;
  if (*y < 1 || *h > 23 || *mi > 59 || *sec > 59) return std::nullopt;
  const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
  // Needed before the conversion below, which would carry Feb 30 over into March instead of
  // refusing it.
  if (!ymd.ok()) return std::nullopt;
  return local_days{ymd} + hours{*h} + minutes{*mi} + seconds{*sec};
}

}  // namespace YorlaAPI
