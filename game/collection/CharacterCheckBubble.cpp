/*
 * Shows or hides the bubble's image and text with haveNewCharacter, and pulses the node's scale on
 * every update.
 */
#include "game/collection/CharacterCheckBubble.h"

#include <cmath>
#include <stdexcept>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/CharacterSystemData.h"

YORLA_TYPE(CharacterCheckBubble, engine::Component, data);

void CharacterCheckBubble::Start() {
  if (!data) throw std::out_of_range(ToString() + ": no data");
  image = GetComponent<engine::Image>();
  text = node().GetComponentInChildren<engine::Text>(true);
  data->haveNewCharacter
      .Subscribe([this](bool shown) {
        // Switches off the two components and not the node, so the node itself stays active while
        // the bubble is hidden.
        if (engine::Image* img = image.get()) img->SetEnabled(shown);
        if (engine::Text* t = text.get()) t->SetEnabled(shown);
      })
      .AddTo(this);
}

void CharacterCheckBubble::Update() {
  // Swings between 0.9 and 1.1, one full pulse in about 1.57 seconds.
  const float s = 1.f + 0.1f * std::sin(4.f * static_cast<float>(engine::Time::time()));
  node().SetLocalScale({s, s, s});
}
