#pragma once
#include <chrono>

namespace YorlaAPI {

class ServerConstants {
 public:
  /// Time in which one heart refills while fewer than five are held.
  static constexpr std::chrono::seconds heartRefillTime{900};
  /// Times a day (UTC+9) an ad refills the hearts; the account counts them in today_heart_ad_count.
  static constexpr int heartAdRefillsPerDay = 5;
};

}  // namespace YorlaAPI
