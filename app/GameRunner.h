#pragma once
#include <optional>
#include <string>

#include "game/rules/RaceRecording.h"

namespace engine {
class Engine;
}

/// How the game binary was asked to run (filled from the command line).
struct GameLaunch {
  bool headless = false;
  int frames = -1;  // -1: until the game quits (or the scenario ends)
  std::optional<unsigned> seed;
  std::string prefsDir;  // empty: the XDG data dir
  std::string script;
  std::string capture;  // a PNG file in an existing folder
  std::string scene;    // empty: the start-up, as a player meets the game
  std::string lang;
  std::string apiHost;  // empty: the embedded server (or the pseudo server with `pseudo`)
  bool pseudo = false;
  std::string demoDir;  // an existing folder
  std::string tier;     // a tier name to race at ("PRO"); empty or unknown: WOOD
  /// A race record to play again in the window, on an in-memory platform (nothing of the player's is touched).
  std::optional<RaceRecording> replay;
  /// The game binary the embedded server replays races with (the game's own file); empty: not verified.
  std::string verifier;
};

/// Enters the core scene's game machine, whose home screen gives way at once to the set-up behind the loading
/// screen: a race with a full field of connected opponents, as a played one.
void StartDirectRace(engine::Engine& eng);

/// Sets up the platform, the engine and the core scene, then plays (a window, headless frames, a scenario or the
/// headless demo). Returns the process exit status: 0 fine, 1 a scenario failed, 2 bad input (one line on stderr).
int RunGame(const GameLaunch& launch);

/// `yorla --start-over`: moves the progress kept in the prefs folder aside, the embedded server's store and the
/// device's preference store with their journals, each renamed "NAME.start-over-<unix time>" (nothing is deleted),
/// so the next launch meets a new player. Prints what it moved. Returns the exit status (2: an untrusted folder).
int StartOver(const std::string& prefsDir);
