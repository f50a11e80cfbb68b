#pragma once
#include <vector>

namespace engine {

/// Device vibration. Main thread only.
class Vibrator {
 public:
  virtual ~Vibrator() = default;
  /// Vibrates for `ms` milliseconds.
  virtual void Vibrate(int ms) = 0;
};

/// The desktop has no motor: writes "Vibrate :: <ms>ms" to the log instead.
class LogVibrator final : public Vibrator {
 public:
  void Vibrate(int ms) override;
};

/// Records every request: for tests.
class RecordingVibrator final : public Vibrator {
 public:
  void Vibrate(int ms) override { calls.push_back(ms); }
  std::vector<int> calls;
};

}  // namespace engine
