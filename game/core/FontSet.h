#pragma once
#include "engine/object/Asset.h"
#include "engine/render/Font.h"

/// A configuration asset: the game's two faces ("font:NanumGothic", "font:NanumGothicBold"). Faces live for the
/// whole run.
class FontSet : public engine::Asset {
 public:
  engine::Font* normal = nullptr;
  engine::Font* bold = nullptr;

  void Reflect(engine::Reflector& r) override;
};
