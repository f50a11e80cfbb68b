#include "game/core/KoreaTime.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/time/WallClock.h"

namespace {
// The engine's: a new engine (a test) starts on the device's own clock.
struct ServerClockOffset {
  std::chrono::seconds ahead{0};
};

std::chrono::sys_seconds DeviceUtc() { return std::chrono::floor<std::chrono::seconds>(engine::WallClock::Now()); }

bool Digits(std::string_view text, std::size_t at, std::size_t n, int* out) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *out = v;
  return true;
}
}  // namespace

YorlaAPI::DateTime KoreaTime::Now() {
  using namespace std::chrono;
  return YorlaAPI::DateTime{DeviceUtc().time_since_epoch()} + hours{9} +
         engine::Context::Here<ServerClockOffset>().ahead;
}

void KoreaTime::NoteServerClock(std::chrono::sys_seconds serverUtc) {
  using namespace std::chrono;
  const seconds heard = serverUtc - DeviceUtc();
  // A Date is cut to the second and a moment old when it arrives: a second less keeps the game's time from running
  // ahead of the server's (a free period's end asked for early is refused, a race start dated ahead too).
  const seconds kept = heard - seconds{1};
  seconds& ahead = engine::Context::Here<ServerClockOffset>().ahead;
  if (abs((kept - ahead).count()) <= 2) return;
  ahead = kept;
  engine::Log::Info("Server time :: the device's clock is " + std::to_string(std::abs(heard.count())) + " s " +
                    (heard.count() < 0 ? "ahead of" : "behind") + " the server's; the game keeps the server's time");
}

std::chrono::seconds KoreaTime::ServerAhead() { return engine::Context::Here<ServerClockOffset>().ahead; }

std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text) {
  // IMF-fixdate, the one form a server may send: "Sun, 06 Nov 1994 08:49:37 GMT" (29 characters).
  static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
    return std::nullopt;
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!Digits(text, 5, 2, &day) || !Digits(text, 12, 4, &year) || !Digits(text, 17, 2, &hour) ||
      !Digits(text, 20, 2, &minute) || !Digits(text, 23, 2, &second))
    return std::nullopt;
  unsigned month = 0;
  while (month < months.size() && text.substr(8, 3) != months[month]) ++month;
  if (month == months.size() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{month + 1}, std::chrono::day{unsigned(day)}};
  if (!date.ok()) return std::nullopt;
  return sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
}
