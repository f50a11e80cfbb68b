#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace gameserver {

/// A token bucket per key (an address, an account): `perSecond` requests a second on average, bursts of up to
/// `burst`. Buckets idle long enough to be full again are forgotten. Safe from many threads.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  /// `perSecond` 0 lets everything through.
  RateLimiter(double perSecond, double burst);

  /// True when the request may go on (and takes its token); false when the key is over its rate.
  bool Allow(const std::string& key, Clock::time_point now = Clock::now());
  /// Seconds until the key has a token again (for Retry-After), at least 1.
  int RetryAfter() const;
  std::size_t Tracked() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  static constexpr std::size_t shardCount = 16;
  struct Shard {
    mutable std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    std::size_t sinceSweep = 0;
  };
  void Sweep(Shard& s, Clock::time_point now);

  double perSecond_;
  double burst_;
  Shard shards_[shardCount];
};

}  // namespace gameserver
