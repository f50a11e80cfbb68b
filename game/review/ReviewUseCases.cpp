/*
 * Decides whether the game may ask for a review and keeps what that depends on in the preference
 * store. CanRequestReview refuses once alreadyReviewed is set, and otherwise compares the stored
 * request time plus the cool-down with the clock. RequestReview restarts the cool-down and
 * notifies subscribers. A high enough rating leads through SubmitRating to GoToStore, which ends
 * further requests.
 */
#include "game/review/ReviewUseCases.h"

#include <cstdio>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/time/WallClock.h"
#include "game/review/ReviewConfig.h"

namespace {
constexpr const char* kAlreadyReviewed = "alreadyReviewed";
constexpr const char* kLastRequestTime = "lastRequestTime";

// Does not check bounds: the caller must ensure that `s` holds from + n characters, as Parse does
// with its length test.
bool Digits(std::string_view s, std::size_t from, std::size_t n, int& out) {
  out = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}
}  // namespace

ReviewUseCases::ReviewUseCases(const ReviewConfig& config)
    : requestingCooltime(config.requestingCoolTimeByDay),
      alreadyReviewed(engine::Platform::Prefs().GetInt(kAlreadyReviewed, 0) == 1),
      storeAddress(config.storeAddress) {}

ReviewUseCases::TimePoint ReviewUseCases::Now() {
  return std::chrono::floor<std::chrono::seconds>(engine::WallClock::Now());
}

std::string ReviewUseCases::Format(TimePoint t) {
  // Flooring rounds towards the earlier day, so the time of day stays non-negative even before
  // 1970.
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss hms{t - day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u-%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buf;
}

std::optional<ReviewUseCases::TimePoint> ReviewUseCases::Parse(std::string_view s) {
  // The length test comes first, which keeps the fixed indexes after it inside the text.
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != '-' || s[13] != ':' || s[16] != ':') return {};
  int y, mo, d, h, mi, se;
  if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, mo) || !Digits(s, 8, 2, d) || !Digits(s, 11, 2, h) ||
      !Digits(s, 14, 2, mi) || !Digits(s, 17, 2, se))
    return {};
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  // ok() refuses days the calendar lacks, such as 2023-02-29.
  if (!ymd.ok() || h > 23 || mi > 59 || se > 59) return {};
  return std::chrono::sys_days{ymd} + std::chrono::hours{h} + std::chrono::minutes{mi} + std::chrono::seconds{se};
}

ReviewUseCases::TimePoint ReviewUseCases::GetLastRequestReview() const {
  const std::string stored = engine::Platform::Prefs().GetString(kLastRequestTime, kDefaultLastRequest);
  if (auto t = Parse(stored)) return *t;
  engine::Log::Info("Review :: stored lastRequestTime \"" + stored.substr(0, 40) +
                    "\" is unreadable; counting the last request as now");
  SetLastRequestReview();
  return Now();
}

void ReviewUseCases::SetLastRequestReview() const {
  engine::Platform::Prefs().SetString(kLastRequestTime, Format(Now()));
}

bool ReviewUseCases::CanRequestReview() const {
  if (alreadyReviewed) return false;
  // The comparison is strict: with 3 days, a request at noon on the 1st blocks until one second
  // past noon on the 4th.
  return GetLastRequestReview() + std::chrono::days{requestingCooltime} < Now();
}

void ReviewUseCases::RequestReview() {
  // Stored before notifying, so a subscriber that calls CanRequestReview already sees the new
  // time.
  SetLastRequestReview();
  SubjectRequestReview.OnNext();
}

void ReviewUseCases::SubmitRating(int rating) {
  if (rating > 2) GoToStore();
}

void ReviewUseCases::GoToStore() {
  // Set before the address is checked, so requests end even when no page is opened.
  alreadyReviewed = true;
  engine::Platform::Prefs().SetInt(kAlreadyReviewed, 1);
  if (!engine::IsWebAddress(storeAddress)) {
    engine::Log::Info("Review :: the store address \"" + storeAddress + "\" is no web address; not opened");
    return;
  }
  engine::Platform::Urls().Open(storeAddress);
}
