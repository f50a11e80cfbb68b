/*
 * Copies the rival's colour to its ring and name tag at start, and later its name to the tag.
 */
#include "game/race/RivalMark.h"

#include "engine/object/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

YORLA_TYPE(RivalMark, engine::Component, color, ring, nameTag);

void RivalMark::Start() {
  if (ring) ring->color = color;
  if (nameTag) nameTag->color = color;
}

void RivalMark::ShowName(const std::string& name) {
  if (nameTag) nameTag->text = name;
}
