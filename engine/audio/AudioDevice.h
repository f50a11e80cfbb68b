#pragma once

namespace engine {

/// The sound output. Nothing opens it by itself: the windowed game calls Open(); headless runs and tests never do,
/// and play silently. Silence is never an error: without a device every source still keeps its bookkeeping (what
/// would play, at which pitch, for how long), on the audio clock. Main thread only.
class AudioDevice {
 public:
  /// Opens the default output device. False, with one Info line, when there is none (a machine without a sound
  /// card): the game then runs silent. Opening twice is harmless.
  static bool Open();
  /// Stops every sound, frees every buffer and source and closes the device. Sources keep working silently.
  static void Close();
  static bool isOpen();

  /// Holds every sound where it is; the audio clock stops. Resume carries on. An open device follows the window by
  /// itself (WindowEvents::onPause / onResume).
  static void Pause();
  static void Resume();
  static bool paused();

  /// Seconds on the audio clock: unscaled game time that does not run while paused. Sounds played without a device
  /// last for their length on this clock.
  static double Clock();
};

}  // namespace engine
