#pragma once
#include <vector>

#include "engine/object/Component.h"
#include "engine/time/Routine.h"

namespace engine {
class Image;
class ParticleSystem;
class RectTransform;
}  // namespace engine
class CharacterSlot;

/// The draw's roulette on the collection screen: when a draw unlocks a character while the screen shows, the screen
/// darkens, a question-mark frame jumps between the still locked slots, first quickly then slower and slower, and
/// stops on the drawn character, whose slot then shows it as unlocked. A draw made while the screen is closed plays
/// nothing. The mask swallows touches meanwhile, so no second draw can be asked for through the screen.
class CharacterGotchaView : public engine::Component {
 public:
  /// The slots that have a character, in screen order; the random slot is not among them. Scene setting.
  std::vector<engine::Ref<CharacterSlot>> slots;
  /// Full-screen image that darkens the screen and swallows touches during the roulette. Scene setting.
  engine::Ref<engine::Image> gotchaMask;
  /// The frame moved over the slots, its picture, and the glow over it at the end. Scene settings.
  engine::Ref<engine::RectTransform> qMarkObject;
  engine::Ref<engine::Image> qMark;
  engine::Ref<engine::Image> qMarkLight;
  /// Effects behind the roulette; may be empty. Scene setting.
  std::vector<engine::Ref<engine::ParticleSystem>> backlight;
  /// The burst when the roulette stops; may be unset. Scene setting.
  engine::Ref<engine::ParticleSystem> qMarkParticle;

  /// The waits after each random jump: eleven at 0.2 s, then 0.2 times 1.2, 1.2 squared, ... while not above 1 s
  /// (nineteen in all, about 6.16 s).
  static std::vector<double> JumpWaits();
  /// The next frame position among `count` candidates: uniform, never `last` again (so with two candidates the frame
  /// alternates, and since `last` starts at 0 the first jump never lands on the first one). `count` is at least 2.
  static int NextJumpIndex(int last, int count);

  /// The roulette that ends on the slot of character `id`.
  void PlayGotchaAnimation(int id);
  /// The closing step: the slot shows its character, the burst, the mask and frame fade away.
  void StopGotchaAnimation(CharacterSlot* targetSlot);
  /// Moves the frame onto the slot (its rectangle's pivot and position).
  void HighlightSlot(CharacterSlot* slot);
  /// The timed part of the roulette: a second's wait, the jumps, then the frame on `target` and the glow.
  engine::Routine GotchaAnimation(std::vector<CharacterSlot*> candidates, CharacterSlot* target);

  /// True from a draw's arrival until the roulette's closing step.
  bool Playing() const { return playing_; }

  void Reflect(engine::Reflector& r) override;
  /// Clears the mask and hides the frame, then listens to GET_RANDOM_CHARACTER for the view's whole life.
  void Start() override;
  /// A screen closed mid-roulette (the back button) ends it at once: the slot shows its character, the mask and the
  /// frame are gone, so the screen opens clear next time.
  void OnDisable() override;

 private:
  void SetMaskBlocking(bool blocking);
  void Finish(CharacterSlot* targetSlot);
  bool playing_ = false;
  // Each roulette's steps check that they still belong to the current one: a cut-off roulette's tweens may complete
  // later.
  int roulette_ = 0;
  engine::Ref<CharacterSlot> target_;
};
