#pragma once
#include <chrono>

namespace YorlaAPI {

class ServerConstants {
 public:
  /// Time in which one heart refills while fewer than five are held.
  static constexpr std::chrono::seconds heartRefillTime{900};
};

}  // namespace YorlaAPI
