#pragma once
#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine
class CharacterSystemData;
class CharacterUnlockData;
class CharacterView;

/// One slot of the collection screen: its character locked (with a progress bar), unlocked or selected, a pulsing
/// tag while the character is new, and a tap that selects it. The random slot has no character and shows whether
/// random is selected.
class CharacterSlot : public engine::Component {
 public:
  /// The collection screen the taps go to. Scene setting.
  engine::Ref<CharacterView> characterView;
  /// The slot's character; unset on the random slot. Scene setting.
  CharacterUnlockData* characterData = nullptr;
  CharacterSystemData* characterSystemData = nullptr;
  /// The slot's own image, found on its node when it starts.
  engine::Ref<engine::Image> myImage;
  /// The progress bar: the filled image and the node to hide. Scene settings (unset on the random slot).
  engine::Ref<engine::Image> bar;
  engine::Ref<engine::Node> barObject;
  /// The new-character tag; may be unset. Scene setting.
  engine::Ref<engine::Node> newTag;
  /// The random slot's pictures, random selected and not. Scene settings.
  engine::Sprite* qSelected = nullptr;
  engine::Sprite* qNormal = nullptr;

  /// Shows the character's state: unlocked (following the selection from now on) or locked with its progress.
  void FetchCharacterData();
  /// The slot's tap: asks the collection screen to select this slot's character (8, random, for the random slot).
  void OnTap();
  /// The id a tap passes on: the character's, or 8 for the random slot.
  int TapId() const;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  /// Pulses the new-character tag.
  void Update() override;
  void OnDestroy() override { selectionFollower_.Dispose(); }

 private:
  // One follower of the selection at a time: a slot fetched again (the roulette's target) replaces its follower.
  engine::rx::CompositeDisposable selectionFollower_;
};
