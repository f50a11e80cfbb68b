/*
 * Gives the system time, or a fixed time once Set was called, plus an offset that Advance changes,
 * all kept per context.
 */
#include "engine/time/WallClock.h"

#include <optional>

#include "engine/context/Context.h"

namespace engine {
namespace {
struct ClockState {
  std::chrono::system_clock::duration offset{};
  std::optional<WallClock::TimePoint> fixed;
};
ClockState& S() { return Context::Here<ClockState>(); }
}  // namespace

WallClock::TimePoint WallClock::Now() {
  const ClockState& s = S();
  return (s.fixed ? *s.fixed : std::chrono::system_clock::now()) + s.offset;
}
void WallClock::Advance(double seconds) {
  S().offset += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
}
// Also clears the offset, so Now returns exactly `t` until the next Advance.
void WallClock::Set(TimePoint t) { S() = {{}, t}; }
void WallClock::Reset() { S() = {}; }

}  // namespace engine
