#pragma once
#include <optional>
#include <string>

#include "engine/math/Math.h"

namespace engine {

class Node;

/// Where a scenario taps a node: the centre of its UI rectangle, else of its world position on screen.
std::optional<Vec2> ScenarioNodeCenter(Node& n);
/// What a node reads: its UI text or world label (or the first one below it).
std::optional<std::string> ScenarioNodeText(Node& n);

}  // namespace engine
