#pragma once
#include <cstdint>
#include <random>

#include "engine/context/Context.h"

namespace engine {

/// The one seeded random source: a seed reproduces a race. Each context has its own (an engine's), which starts as
/// a copy of the process's source as it is when the engine first draws; so a program seeds before it makes the
/// engine (or the engine's source once it exists), and two engines never draw from one source.
class Random {
 public:
  static void Seed(uint32_t seed) { Engine().seed(seed); }
  /// Uniform real in [a, b]; either end may come out.
  static float Range(float a, float b) {
    uint32_t u = Engine()();
    return a + (b - a) * static_cast<float>(static_cast<double>(u) / 4294967295.0);
  }
  /// Uniform integer in [a, b); never b. Returns a when the range is empty.
  static int Range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Rejection keeps the draw unbiased for any span.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t u;
    do u = Engine()();
    while (u >= limit);
    return static_cast<int>(a + static_cast<int64_t>(u % span));
  }
  /// Uniform in [0, 1].
  static float Value() { return Range(0.f, 1.f); }

 private:
  struct Source {
    std::mt19937 engine{12345u};
    bool started = false;
  };
  static std::mt19937& Engine() {
    Source& s = Context::Here<Source>();
    if (!s.started) [[unlikely]]
      Start(s);
    return s.engine;
  }
  static void Start(Source& s) {
    s.started = true;
    if (Context& process = Context::Process(); &Context::Current() != &process) s.engine = process.Get<Source>().engine;
  }
};

}  // namespace engine
