#include "engine/time/WallClock.h"

#include <optional>

namespace engine {
namespace {
std::chrono::system_clock::duration g_offset{};
std::optional<WallClock::TimePoint> g_fixed;
}  // namespace

WallClock::TimePoint WallClock::Now() { return (g_fixed ? *g_fixed : std::chrono::system_clock::now()) + g_offset; }
void WallClock::Advance(double seconds) {
  g_offset += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
}
void WallClock::Set(TimePoint t) {
  g_fixed = t;
  g_offset = {};
}
void WallClock::Reset() {
  g_fixed.reset();
  g_offset = {};
}

}  // namespace engine
