/*
 * Answers scenario questions from the live scene, reading it afresh on every call. A tap target is
 * found by going through the enabled root canvases, from a matching text to its pointer handler,
 * and keeping that handler only if a hit test at its centre leads back to it. The shown test scans
 * the loaded scenes instead and includes world labels, so a text can be shown and still offer no
 * tap target.
 */
#include "engine/script/ScenarioServices.h"

#include "engine/object/Node.h"
#include "engine/object/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"

namespace engine {

namespace {
// Every active UI text of the enabled root canvases, in drawing order (bottom first).
std::vector<Text*> TextsInDrawingOrder() {
  std::vector<Text*> out;
  for (Canvas* c : Canvas::Enabled()) {
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    for (Text* t : c->node().GetComponentsInChildren<Text>())
      if (t->enabled()) out.push_back(t);
  }
  return out;
}

std::string Quoted(const std::vector<std::string>& texts) {
  std::string s;
  for (auto& t : texts) s += (s.empty() ? "\"" : ", \"") + t + "\"";
  return s.empty() ? "none" : s;
}
}  // namespace

std::optional<Vec2> ScenarioNodeCenter(Node& n) {
  // The UI rectangle wins over the camera; a node without one needs a main camera, or there is no
  // point to give.
  if (auto* rt = n.GetComponent<RectTransform>()) return rt->rect().Center();
  if (auto* cam = Camera::main()) return cam->WorldToScreen(n.position());
  return std::nullopt;
}

std::optional<std::string> ScenarioNodeText(Node& n) {
  if (auto* t = n.GetComponentInChildren<Text>()) return t->text;
  if (auto* t = n.GetComponentInChildren<WorldText>()) return t->text;
  return std::nullopt;
}

std::optional<Vec2> ScenarioTextTarget(const std::string& text, std::string& why) {
  std::optional<Vec2> found;
  // Separates the two failure reasons: text found but not pressable, or text not found at all.
  bool shown = false;
  for (Text* t : TextsInDrawingOrder()) {
    if (t->text != text) continue;
    shown = true;
    PointerHandler* h = UiInput::HandlerOf(t);
    if (!h || !h->AcceptsPointer()) continue;
    // The tap goes to the middle of the handler's node, not of the text, so a label at the edge of
    // a wide button still presses the button's centre.
    auto centre = ScenarioNodeCenter(h->node());
    // Something drawn on top (a dimming blocker, another popup) would take the tap.
    if (!centre || UiInput::HandlerOf(UiInput::TopmostAt(*centre)) != h) continue;
    found = centre;  // later in drawing order is on top
  }
  if (found) return found;
  why = std::string(shown ? "nothing that shows \"" + text + "\" can be tapped now (covered or not interactable)"
                          : "no active node shows \"" + text + "\"") +
        "; texts on screen: " + Quoted(ScenarioTextsOnScreen());
  return std::nullopt;
}

bool ScenarioTextShown(const std::string& text) {
  for (auto& scene : SceneManager::Instance().scenes())
    for (auto& root : scene->roots()) {
      for (Text* t : root->GetComponentsInChildren<Text>())
        if (t->enabled() && t->text == text) return true;
      for (WorldText* t : root->GetComponentsInChildren<WorldText>())
        if (t->enabled() && t->text == text) return true;
    }
  return false;
}

std::vector<std::string> ScenarioTextsOnScreen() {
  std::vector<std::string> out;
  for (Text* t : TextsInDrawingOrder())
    if (!t->text.empty()) out.push_back(t->text);
  return out;
}

}  // namespace engine
