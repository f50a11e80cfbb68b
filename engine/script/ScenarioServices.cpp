#include "engine/script/ScenarioServices.h"

#include "engine/object/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

std::optional<Vec2> ScenarioNodeCenter(Node& n) {
  if (auto* rt = n.GetComponent<RectTransform>()) return rt->rect().Center();
  if (auto* cam = Camera::main()) return cam->WorldToScreen(n.position());
  return std::nullopt;
}

std::optional<std::string> ScenarioNodeText(Node& n) {
  if (auto* t = n.GetComponentInChildren<Text>()) return t->text;
  if (auto* t = n.GetComponentInChildren<WorldText>()) return t->text;
  return std::nullopt;
}

}  // namespace engine
