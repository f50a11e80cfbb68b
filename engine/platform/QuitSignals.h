#pragma once

namespace engine {

class Engine;

/// SIGTERM and SIGINT ask the game to end instead of killing it outright: the loop stops after the frame that
/// notices, and everything closes as on any normal exit (the preference store included). A second signal while the
/// first is pending ends the process at once, for a game that no longer runs frames. Main thread only, except the
/// handler itself.
class QuitSignals {
 public:
  /// Installs the handlers; before the window opens, so SDL keeps them rather than installing its own.
  static void Install();
  /// Puts the default handlers back and forgets a received signal.
  static void Uninstall();
  /// The signal received since Install (SIGTERM or SIGINT), or 0.
  static int Received();
  /// Makes `engine` quit in the input phase of the first frame after a signal arrived, with one log line.
  /// Returns the hook's id (Engine::RemoveHook).
  static int Watch(Engine& engine);
};

}  // namespace engine
