#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Node;

/// Where a scenario taps a node: the centre of its UI rectangle, else of its world position on screen.
std::optional<Vec2> ScenarioNodeCenter(Node& n);
/// What a node reads: its UI text or world label (or the first one below it).
std::optional<std::string> ScenarioNodeText(Node& n);

/// Where to tap to press what shows exactly `text`: the centre of the topmost control that a tap there reaches and
/// that accepts touches, where the control is the text's own node or the nearest one above it that takes touches (a
/// button whose label shows the text). Nothing when no control qualifies; `why` then says so and lists the texts on
/// screen.
std::optional<Vec2> ScenarioTextTarget(const std::string& text, std::string& why);
/// An active node shows exactly `text` (a UI text or a world label).
bool ScenarioTextShown(const std::string& text);
/// The non-empty UI texts of the active canvases, bottom first.
std::vector<std::string> ScenarioTextsOnScreen();

}  // namespace engine
