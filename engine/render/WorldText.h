#pragma once
#include <string>

#include "engine/render/Painter.h"
#include "engine/render/WorldDrawable.h"

namespace engine {

class Font;

/// A text label placed in the world (the checkpoint numbers, name tags): centred on its node, `fontSize` in world
/// units, with an optional outline `outlineWidth` world units wide in `outlineColor` (none while either is zero), so
/// that a label reads on any background.
class WorldText : public WorldDrawable {
 public:
  std::string text;
  Font* font = nullptr;  // null: the bold face
  float fontSize = 0.5f;
  Color color{1, 1, 1, 1};
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;

  void Reflect(Reflector& r) override;
  void Draw(Renderer& r, const Camera& cam) override;
};

}  // namespace engine
