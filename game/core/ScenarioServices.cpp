/*
 * Reports a node's centre and text, trying UI components before world ones and returning nullopt
 * when neither applies.
 */
#include "game/core/ScenarioServices.h"

#include "engine/object/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

std::optional<engine::Vec2> ScenarioNodeCenter(engine::Node& n) {
  if (auto* rt = n.GetComponent<engine::RectTransform>()) return rt->rect().Center();
  if (auto* cam = engine::Camera::main()) return cam->WorldToScreen(n.position());
  return std::nullopt;
}

std::optional<std::string> ScenarioNodeText(engine::Node& n) {
  // A UI text that is empty still counts as found, so the world text is not consulted.
  if (auto* t = n.GetComponentInChildren<engine::Text>()) return t->text;
  if (auto* t = n.GetComponentInChildren<engine::WorldText>()) return t->text;
  return std::nullopt;
}
