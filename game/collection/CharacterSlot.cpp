/*
 * Draws one slot of the collection and passes its taps to the CharacterView. A slot without
 * characterData is the random slot and follows only the selection; the others take their look from
 * FetchCharacterData, which runs at the start and again when a roulette ends on the slot.
 */
#include "game/collection/CharacterSlot.h"

#include <cmath>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/characters/CharacterSystemData.h"
#include "game/characters/CharacterUnlockData.h"
#include "game/collection/CharacterView.h"

YORLA_TYPE(CharacterSlot, engine::Component, characterView, characterData, characterSystemData, bar, barObject, newTag,
           qSelected, qNormal);

int CharacterSlot::TapId() const {
  return characterData ? characterData->characterId : CharacterSystemData::randomCharacterId;
}

void CharacterSlot::Start() {
  myImage = GetComponent<engine::Image>();
  if (!characterSystemData) throw std::out_of_range(ToString() + ": no characterSystemData");
  if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener(this, [this] { OnTap(); });
  // The random slot has no record to fetch, so it stops here. It shows as selected for 8 and any
  // higher id.
  if (!characterData) {
    characterSystemData->selectedCharacterId
        .Subscribe([this](int id) {
          if (engine::Image* img = myImage.get())
            img->sprite = id >= CharacterSystemData::randomCharacterId ? qSelected : qNormal;
        })
        .AddTo(this);
    return;
  }
  FetchCharacterData();
  characterData->unlockedRecently
      .Subscribe([this](bool recent) {
        if (engine::Node* tag = newTag.get()) tag->SetActive(recent);
      })
      .AddTo(this);
}

void CharacterSlot::Update() {
  engine::Node* tag = newTag.get();
  // A hidden tag is left alone; a visible one pulses between 0.9 and 1.1.
  if (!tag || !tag->activeSelf()) return;
  const float s = 1.f + 0.1f * std::sin(4.f * static_cast<float>(engine::Time::time()));
  tag->SetLocalScale({s, s, s});
}

void CharacterSlot::OnTap() {
  if (CharacterView* view = characterView.get()) view->TrySelectCharacter(TapId());
}

void CharacterSlot::FetchCharacterData() {
  if (!characterData || !characterSystemData) return;
  engine::Image* img = myImage.get();
  if (characterData->Unlocked()) {
    if (engine::Node* b = barObject.get()) b->SetActive(false);
    // This method can run more than once, so the earlier subscription is dropped first; otherwise
    // each call would add another one setting the same picture.
    selectionFollower_.Clear();
    selectionFollower_.Add(characterSystemData->selectedCharacterId.Subscribe([this](int id) {
      if (engine::Image* image = myImage.get())
        image->sprite = id == characterData->characterId ? characterData->selectedSprite : characterData->unlockSprite;
    }));
    return;
  }
  // A locked slot needs no follower, as its picture does not depend on the selection. The bar is
  // filled once per call and does not follow later progress.
  if (engine::Node* b = barObject.get()) b->SetActive(true);
  if (img) img->sprite = characterData->lockedSprite;
  if (engine::Image* fill = bar.get()) fill->fillAmount = characterData->ProgressPercentage();
}
