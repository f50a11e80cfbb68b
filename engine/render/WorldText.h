#pragma once
#include <string>

#include "engine/render/Painter.h"
#include "engine/render/WorldDrawable.h"

namespace engine {

class Font;

/// A text label placed in the world (the checkpoint numbers): centred on its node, `fontSize` in world units.
class WorldText : public WorldDrawable {
 public:
  std::string text;
  Font* font = nullptr;  // null: the bold face
  float fontSize = 0.5f;
  Color color{1, 1, 1, 1};

  void Reflect(Reflector& r) override;
  void Draw(Renderer& r, const Camera& cam) override;
};

}  // namespace engine
