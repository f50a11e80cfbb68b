/*
 * Keeps token buckets in shards picked by the key's hash, each with its own mutex, so keys in
 * different shards do not wait for each other. `Allow` refills a bucket from the time since its
 * last use, and now and then has `Sweep` drop the idle ones.
 */
#include "gameserver/RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace gameserver {

RateLimiter::RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(std::max(burst, 1.0)) {}

bool RateLimiter::Allow(const std::string& key, Clock::time_point now) {
  if (perSecond_ <= 0) return true;
  Shard& s = shards_[std::hash<std::string>{}(key) % shardCount];
  std::lock_guard lock(s.mutex);
  if (++s.sinceSweep >= 4096) Sweep(s, now);
  auto [it, fresh] = s.buckets.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    const double elapsed = std::chrono::duration<double>(now - b.at).count();
    // At 20 a second and a burst of 40, an empty bucket holds 10 tokens after 0.5 s and is capped
    // at 40 after 3 s.
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * perSecond_);
    b.at = now;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

int RateLimiter::RetryAfter() const {
  if (perSecond_ <= 0) return 1;
  return std::max(1, static_cast<int>(std::ceil(1.0 / perSecond_)));
}

std::size_t RateLimiter::Tracked() const {
  std::size_t n = 0;
  for (const auto& s : shards_) {
    std::lock_guard lock(s.mutex);
    n += s.buckets.size();
  }
  return n;
}

void RateLimiter::Sweep(Shard& s, Clock::time_point now) {
  s.sinceSweep = 0;
  // Time to fill from empty, 40 / 20 = 2 s: dropping a bucket idle for longer changes nothing,
  // since a new one starts full. The caller holds the shard's mutex.
  const auto full = std::chrono::duration<double>(burst_ / perSecond_);
  std::erase_if(s.buckets, [&](const auto& kv) { return now - kv.second.at > full; });
}

}  // namespace gameserver
