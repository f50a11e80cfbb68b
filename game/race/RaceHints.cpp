/*
 * Decides which hints a race needs, shows those not seen before and fades them once the state is
 * left. OnStateEnter computes the set as bits, stores it in shown_ and records it in the
 * preferences; OnStateExit starts a delayed fade whose completion calls Hide.
 */
#include "game/race/RaceHints.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"
#include "game/race/BallItem.h"

YORLA_TYPE(RaceHints, StateBehaviour, playerItem, group, feverHint, shieldHint, boosterHint, showSeconds, fadeSeconds);

int RaceHints::Seen() {
  const int stored = engine::Platform::Prefs().GetInt(kSeenKey, 0);
  if (stored >= 0 && stored <= kAll) return stored;
  engine::Log::Warning(std::string("RaceHints :: the stored ") + kSeenKey + " " + std::to_string(stored) +
                       " is no set of hints; every hint counts as not seen");
  return 0;
}

void RaceHints::OnStateEnter() {
  // A fade still pending from an earlier race would otherwise hide the hints about to be shown.
  fade_.Kill();
  int wanted = kFever;
  if (playerItem && playerItem->hasShield()) wanted |= kShield;
  if (playerItem && playerItem->startBooster) wanted |= kBooster;
  const int seen = Seen();
  // With fever and booster wanted (5) and fever seen (1), only booster (4) remains.
  shown_ = wanted & ~seen;
  if (!shown_) {
    Hide();
    return;
  }
  if (feverHint) feverHint->SetActive(shown_ & kFever);
  if (shieldHint) shieldHint->SetActive(shown_ & kShield);
  if (boosterHint) boosterHint->SetActive(shown_ & kBooster);
  if (group) {
    // An earlier fade leaves the group at alpha 0.
    group->alpha = 1;
    group->node().SetActive(true);
  }
  engine::Platform::Prefs().SetInt(kSeenKey, seen | shown_);
  engine::Log::Info(std::string("Race hints shown:") + (shown_ & kFever ? " fever" : "") +
                    (shown_ & kShield ? " shield" : "") + (shown_ & kBooster ? " booster" : ""));
}

void RaceHints::OnStateExit() {
  if (!shown_ || !group) return;
  // The callback runs seconds later, so it checks that the component still exists.
  engine::Ref<RaceHints> self(this);
  fade_ = engine::tween::FadeTo(*group, 0.f, fadeSeconds).SetDelay(showSeconds).OnComplete([self] {
    if (RaceHints* h = self.get()) h->Hide();
  });
}

void RaceHints::Hide() {
  shown_ = 0;
  if (group) group->node().SetActive(false);
}
