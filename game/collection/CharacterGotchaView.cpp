/*
 * Plays a roulette over the character slots when a draw is announced while the popup shows.
 * PlayGotchaAnimation gathers the slots and darkens the mask, GotchaAnimation then times the jumps
 * and the glow, and StopGotchaAnimation starts the fades; about 8.4 seconds pass before that
 * closing step when mask and glow are set. OnDisable is the short way out, and both endings meet
 * in Finish. The steps share playing_, target_ and the number roulette_, by which a late callback
 * sees that its roulette is over.
 */
#include "game/collection/CharacterGotchaView.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/characters/CharacterUnlockData.h"
#include "game/collection/CharacterSlot.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/RandomCharacterUnlockArg.h"
#include "game/popups/Popup.h"

YORLA_TYPE(CharacterGotchaView, engine::Component, slots, gotchaMask, qMarkObject, qMark, qMarkLight, backlight,
           qMarkParticle);

namespace {
constexpr double kFirstWait = 1.0;
constexpr double kQuickTerm = 0.2;
constexpr int kQuickJumps = 10 + 1;
constexpr double kSlowDown = 1.2;
constexpr double kLongestTerm = 1.0;
constexpr float kMaskSeconds = 0.5f;
constexpr float kGlowSeconds = 0.7f;
constexpr int kBurst = 100;
const engine::Color kClearBlack{0, 0, 0, 0};
const engine::Color kClearWhite{1, 1, 1, 0};
}  // namespace

std::vector<double> CharacterGotchaView::JumpWaits() {
  std::vector<double> waits(kQuickJumps, kQuickTerm);
  // The first slow wait is 0.24 s and the eighth about 0.86 s; a ninth would be about 1.03 s,
  // above the limit, so the loop ends there.
  for (double term = kQuickTerm * kSlowDown; term <= kLongestTerm; term *= kSlowDown) waits.push_back(term);
  return waits;
}

int CharacterGotchaView::NextJumpIndex(int last, int count) {
  // With a single candidate the loop below could never leave index 0, hence the check. With four
  // candidates and last 2, the result is 0, 1 or 3, each equally likely.
  if (count < 2) throw std::out_of_range("NextJumpIndex needs two candidates, has " + std::to_string(count));
  int index = last;
  while (index == last) index = engine::Random::Range(0, count);
  return index;
}

void CharacterGotchaView::Start() {
  SetMaskBlocking(false);
  if (engine::Image* mask = gotchaMask.get()) mask->color = kClearBlack;
  if (engine::Image* q = qMark.get()) q->node().SetActive(false);
  if (engine::Image* light = qMarkLight.get()) {
    light->node().SetActive(false);
    light->color = kClearWhite;
  }
  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub) throw std::out_of_range(ToString() + ": no message hub");
  hub->SubscribeForMessage(CoreMessage::GET_RANDOM_CHARACTER)
      .Subscribe([this](const CoreMessageBroadcaster::MessagePair& m) {
        const auto* drawn = dynamic_cast<const RandomCharacterUnlockArg*>(m.second.get());
        if (!drawn) {
          engine::Log::Info("CharacterGotchaView :: GET_RANDOM_CHARACTER without a character id; no roulette");
          return;
        }
        // Closed, the screen shows the new character when its slot next starts.
        const Popup* popup = GetComponent<Popup>();
        // A node without a Popup is treated like a closed screen.
        if (popup && popup->showingState.Value()) PlayGotchaAnimation(drawn->id);
      })
      .AddTo(this);
}

void CharacterGotchaView::SetMaskBlocking(bool blocking) {
  if (engine::Image* mask = gotchaMask.get()) mask->raycastTarget = blocking;
}

void CharacterGotchaView::PlayGotchaAnimation(int id) {
  std::vector<CharacterSlot*> candidates;
  CharacterSlot* target = nullptr;
  for (const auto& ref : slots) {
    CharacterSlot* slot = ref.get();
    if (!slot || !slot->characterData) continue;
    if (!slot->characterData->Unlocked()) candidates.push_back(slot);
    if (!target && slot->characterData->characterId == id) target = slot;
  }
  // Nothing has been changed yet at this point, so leaving here keeps the mask open and playing_
  // as it was.
  if (!target) {
    engine::Log::Info("CharacterGotchaView :: no slot shows character " + std::to_string(id) + "; no roulette");
    return;
  }
  // The draw completed this character before its message went out, so the loop above did not
  // collect it as locked. Adding it lets the frame pass over it too. If it was the last locked
  // one, it is the only candidate and the jumps are skipped.
  candidates.push_back(target);
  playing_ = true;
  // This roulette's own number. The callback below compares it with roulette_, which has moved on
  // if the screen was closed or another roulette began.
  const int roulette = ++roulette_;
  target_.Reset(target);
  for (const auto& ref : backlight) {
    engine::ParticleSystem* effect = ref.get();
    if (!effect) continue;
    engine::tween::ScaleTo(effect->node(), 10.f, 0.5f).SetEase(engine::tween::Ease::OutBack);
    effect->Play();
  }
  SetMaskBlocking(true);
  engine::Image* mask = gotchaMask.get();
  // Without a mask there is no fade whose end could start the timed part, so it starts directly.
  if (!mask) {
    StartRoutine(GotchaAnimation(std::move(candidates), target));
    return;
  }
  engine::Ref<CharacterGotchaView> self(this);
  engine::tween::ColorTo(*mask, {0, 0, 0, 0.5f}, kMaskSeconds).OnComplete([self, candidates, target, roulette] {
    CharacterGotchaView* view = self.get();
    if (view && view->roulette_ == roulette && view->playing_)
      view->StartRoutine(view->GotchaAnimation(candidates, target));
  });
}

// The list is taken by value because a coroutine keeps its own copy of such parameters across
// waits; a reference could dangle after the first co_await.
engine::Routine CharacterGotchaView::GotchaAnimation(std::vector<CharacterSlot*> candidates, CharacterSlot* target) {
  co_await engine::WaitSeconds(kFirstWait);
  if (engine::Image* q = qMark.get()) {
    q->node().SetActive(true);
    q->color = {1, 1, 1, 1};
  }
  if (candidates.size() >= 2) {
    int last = 0;
    for (double wait : JumpWaits()) {
      last = NextJumpIndex(last, static_cast<int>(candidates.size()));
      HighlightSlot(candidates[static_cast<std::size_t>(last)]);
      co_await engine::WaitSeconds(wait);
    }
  }
  // The last random jump may have ended on any candidate, so the frame is put on the drawn slot
  // explicitly.
  HighlightSlot(target);
  engine::Image* light = qMarkLight.get();
  if (!light) {
    StopGotchaAnimation(target);
    co_return;
  }
  light->node().SetActive(true);
  engine::Ref<CharacterGotchaView> self(this);
  engine::Ref<CharacterSlot> slot(target);
  const int roulette = roulette_;
  // The closing step waits for the glow to reach full strength. The checks stop it from running
  // again after OnDisable has already finished this roulette.
  engine::tween::ColorTo(*light, {1, 1, 1, 1}, kGlowSeconds).OnComplete([self, slot, roulette] {
    CharacterGotchaView* view = self.get();
    if (view && view->roulette_ == roulette && view->playing_) view->StopGotchaAnimation(slot.get());
  });
}

void CharacterGotchaView::HighlightSlot(CharacterSlot* slot) {
  engine::RectTransform* frame = qMarkObject.get();
  if (!slot || !frame) return;
  // Equal positions line up two rectangles only if their pivots agree, so the slot's pivot is
  // copied too. Both endings set it back to the centre.
  if (auto* rect = slot->GetComponent<engine::RectTransform>()) frame->SetPivot(rect->pivot());
  frame->node().SetPosition(slot->node().position());
}

// Refreshing the slot is what makes it show the unlocked look. A null slot is accepted, and the
// mask still lets touches through again. With playing_ false, a later OnDisable returns early.
void CharacterGotchaView::Finish(CharacterSlot* targetSlot) {
  if (targetSlot) {
    targetSlot->FetchCharacterData();
    if (targetSlot->characterData)
      engine::Log::Info("Character draw :: the roulette stops on character " +
                        std::to_string(targetSlot->characterData->characterId));
  }
  SetMaskBlocking(false);
  playing_ = false;
  target_.Reset(nullptr);
}

void CharacterGotchaView::OnDisable() {
  if (!playing_) return;
  // Outdates the callbacks still pending. Clearing playing_ alone would not do, since the next
  // roulette sets it to true again.
  ++roulette_;
  for (const auto& ref : backlight)
    if (engine::ParticleSystem* effect = ref.get()) {
      effect->Stop();
      effect->node().SetLocalScale({0, 0, 0});
    }
  // From here the end values are set directly, without fades, so the next opening starts from the
  // same look as after Start.
  if (engine::Image* mask = gotchaMask.get()) mask->color = kClearBlack;
  if (engine::Image* q = qMark.get()) {
    q->color = kClearWhite;
    q->node().SetActive(false);
  }
  if (engine::RectTransform* f = qMarkObject.get()) f->SetPivot({0.5f, 0.5f});
  if (engine::Image* light = qMarkLight.get()) {
    light->color = kClearWhite;
    light->node().SetActive(false);
  }
  Finish(target_.get());
}

void CharacterGotchaView::StopGotchaAnimation(CharacterSlot* targetSlot) {
  for (const auto& ref : backlight) {
    engine::ParticleSystem* effect = ref.get();
    if (!effect) continue;
    engine::Ref<engine::ParticleSystem> keep(effect);
    // The effect keeps playing while it shrinks for a second and is stopped only at the end.
    engine::tween::ScaleTo(effect->node(), 0.f, 1.f).SetEase(engine::tween::Ease::InBack).OnComplete([keep] {
      if (engine::ParticleSystem* e = keep.get()) e->Stop();
    });
  }
  if (engine::ParticleSystem* burst = qMarkParticle.get()) {
    if (targetSlot) burst->node().SetPosition(targetSlot->node().position());  // bursts out of the drawn slot
    burst->Emit(kBurst);
  }
  if (engine::Image* mask = gotchaMask.get()) engine::tween::ColorTo(*mask, kClearBlack, kMaskSeconds);
  if (engine::Image* q = qMark.get()) {
    engine::Ref<engine::RectTransform> frame = qMarkObject;
    engine::Ref<engine::Image> keep(q);
    // The pivot is reset only once the picture is fully clear, so the frame is not seen to shift.
    engine::tween::ColorTo(*q, kClearWhite, kMaskSeconds).OnComplete([frame, keep] {
      if (engine::RectTransform* f = frame.get()) f->SetPivot({0.5f, 0.5f});
      if (engine::Image* img = keep.get()) img->node().SetActive(false);
    });
  }
  if (engine::Image* light = qMarkLight.get()) {
    engine::Ref<engine::Image> keep(light);
    engine::tween::ColorTo(*light, kClearWhite, kMaskSeconds).OnComplete([keep] {
      if (engine::Image* img = keep.get()) img->node().SetActive(false);
    });
  }
  // Does not wait for the fades above: the slot shows its character while the frame is still
  // fading from it.
  Finish(targetSlot);
}
