#pragma once
#include <atomic>
#include <chrono>

#include "game/rules/TimeText.h"

namespace gameserver {

/// The server's notion of now, as the game keeps it: UTC+9 wall-clock time to the second. Injectable, so tests
/// can move it ("15 minutes later") without waiting. Safe to read from many threads.
class ServerClock {
 public:
  virtual ~ServerClock() = default;
  virtual YorlaAPI::DateTime Now() const = 0;
};

/// The machine's clock, shifted to UTC+9.
class SystemClock : public ServerClock {
 public:
  YorlaAPI::DateTime Now() const override;
};

/// A clock that stands still until a test moves it.
class ManualClock : public ServerClock {
 public:
  explicit ManualClock(YorlaAPI::DateTime start) : now_(start.time_since_epoch().count()) {}
  YorlaAPI::DateTime Now() const override { return YorlaAPI::DateTime(std::chrono::seconds(now_.load())); }
  void Set(YorlaAPI::DateTime t) { now_ = t.time_since_epoch().count(); }
  void Advance(std::chrono::seconds by) { now_ += by.count(); }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace gameserver
