#pragma once
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/Math.h"

namespace engine {

class Engine;
class Node;

/// One step of a scenario file: a verb and its argument (and a time-out for waitFor).
struct ScenarioStep {
  std::string verb;
  nlohmann::json arg;
  float timeout = 30.f;
  std::string Describe() const;
};

/// Parses a scenario (a JSON array of one-verb objects). Throws std::runtime_error with a one-line message naming the
/// step when the file is unreadable or malformed.
std::vector<ScenarioStep> ParseScenario(const std::string& text);
std::vector<ScenarioStep> LoadScenario(const std::string& file);

/// Runs a scenario against the real game, frame by frame, writing one line per step to `out`.
class ScenarioDriver {
 public:
  /// What the driver needs from the UI and the renderer, so it works with whatever the game shows.
  struct Services {
    /// Canvas point (720 x 1280) at the centre of a node, when it has one on screen (default: ScenarioNodeCenter).
    std::function<std::optional<Vec2>(Node&)> nodeCenter;
    /// The text a node shows, when it shows one (default: ScenarioNodeText).
    std::function<std::optional<std::string>(Node&)> nodeText;
    /// Where to tap to press what shows a text, or nothing with the reason (default: ScenarioTextTarget).
    std::function<std::optional<Vec2>(const std::string& text, std::string& why)> textTarget;
    /// Some active node shows the text (default: ScenarioTextShown).
    std::function<bool(const std::string& text)> textShown;
    /// Renders the current frame and writes it as a PNG; false with a reason in `error`.
    std::function<bool(const std::string& path, std::string& error)> screenshot;
    /// Advances one frame (defaults to Engine::Step(1/60)).
    std::function<void()> frame;
  };

  ScenarioDriver(Engine& engine, Services services, std::function<void(const std::string&)> out);
  /// Runs every step in order; stops at the first failure. True when every step held.
  bool Run(const std::vector<ScenarioStep>& steps);

 private:
  bool RunStep(const ScenarioStep& s, std::string& detail);
  void Frame();
  void Frames(float seconds);
  Node* FindNode(const std::string& path) const;
  bool WaitFor(const nlohmann::json& cond, float timeout, std::string& detail);
  /// Whether `cond` holds now; a "log" condition looks at the lines from `logFrom` on.
  bool Holds(const nlohmann::json& cond, std::string& detail, std::size_t logFrom = 0);
  bool Tap(Vec2 p);
  bool SetAsset(const std::string& path, const nlohmann::json& fields, std::string& detail);

  Engine& engine_;
  Services services_;
  std::function<void(const std::string&)> out_;
  CaptureSink log_;
};

}  // namespace engine
