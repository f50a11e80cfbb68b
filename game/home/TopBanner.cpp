/*
 * Shows the player's hearts, pearls, name and tier at the top of the home screen. Start subscribes
 * to the model, the heart manager and the tier manager, so those parts change only on an event,
 * while the heart timer is rewritten in Update because its countdown is polled. During a free
 * period the heart count is hidden and its updates are skipped, then it is read afresh when the
 * period ends.
 */
#include "game/home/TopBanner.h"

#include <cstdio>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/CoreSystem.h"
#include "game/core/SpriteSet.h"
#include "game/core/Wiring.h"
#include "game/server/YorlaAPIModel.h"
#include "game/tiers/TierManager.h"
#include "game/tiers/TierPictures.h"
#include "game/translation/YorlaTranslationService.h"

YORLA_TYPE(TopBanner, engine::Component, apiData, heartImg, heartSpriteSet, heartEA, heartTime, pearlNum, userName,
           tierImg, tierSpriteSet);

// Texts it translates in code: each needs an entry in every dictionary.
[[maybe_unused]] const bool kWiring = Wiring::Declare<TopBanner>([](const TopBanner&, Wiring& w) {
  w.Captions("full");
  w.Captions("{n} days");
  w.Captions("{n} day");
});

namespace {
std::string TwoPairs(long long a, long long b) {
  // Each value is padded to at least two digits, so 5 and 7 give "05:07".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", a, b);
  return buf;
}
}  // namespace

std::string TopBanner::HeartTimerText(HeartManager::State state, std::chrono::seconds left) {
  // A countdown that has run past its end reads as zero rather than showing a minus sign.
  const long long s = std::max<long long>(0, left.count());
  // Each unit is the remainder within the next larger one: 93784 seconds are 1 day, 2 hours, 3
  // minutes and 4 seconds.
  const long long days = s / 86400, hours = s / 3600 % 24, minutes = s / 60 % 60, seconds = s % 60;
  switch (state) {
    case HeartManager::State::Full: return YorlaTranslationService::Translate("full", "Full");
    case HeartManager::State::Free:
      // The text gets finer as the period runs out, and days are rounded down: 172800 seconds give
      // 2 days, 172799 give 1 day, 7500 give "02:05" in hours and minutes, and 3599 give "59:59"
      // in minutes and seconds. One day has its own caption for the singular.
      if (days >= 2) return YorlaTranslationService::TranslateCount("{n} days", "{n} Days", days);
      if (days >= 1) return YorlaTranslationService::TranslateCount("{n} day", "{n} Day", days);
      if (s >= 3600) return TwoPairs(hours, minutes);
      return TwoPairs(minutes, seconds);
    case HeartManager::State::Normal:
    case HeartManager::State::Empty: break;
  }
  return TwoPairs(minutes, seconds);
}

void TopBanner::Awake() {
  CoreSystem* core = CoreSystem::GetInstance();
  // Fetched once here, before Start subscribes to its state and Update reads its countdown. When
  // it is null, both leave the timer alone and the other fields still work.
  heartManager_ = core ? core->heartManager.get() : nullptr;
  if (!heartManager_) engine::Log::Warning(ToString() + ": no heart manager; the heart timer is not shown");
}

void TopBanner::Start() {
  if (!apiData) throw std::out_of_range(ToString() + ": no apiData");
  // The callbacks capture this Ref instead of a bare pointer and resolve it at each event, so one
  // that finds the banner gone does nothing.
  engine::Ref<TopBanner> self(this);
  apiData->heart
      ->Subscribe([self](const int& n) {
        TopBanner* b = self.get();
        if (!b) return;
        HeartManager* hearts = b->heartManager_.get();
        if (hearts && hearts->currentState.Value() == HeartManager::State::Free) return;
        if (engine::Text* t = b->heartEA.get()) t->text = std::to_string(n);
      })
      .AddTo(this);
  apiData->pearl
      ->Subscribe([self](const int& n) {
        if (TopBanner* b = self.get())
          if (engine::Text* t = b->pearlNum.get()) t->text = std::to_string(n);
      })
      .AddTo(this);
  apiData->userName
      ->Subscribe([self](const std::string& name) {
        if (TopBanner* b = self.get())
          if (engine::Text* t = b->userName.get()) t->text = name;
      })
      .AddTo(this);
  if (HeartManager* hearts = heartManager_.get()) {
    hearts->currentState
        .Subscribe([self](const HeartManager::State& state) {
          TopBanner* b = self.get();
          if (!b) return;
          const bool free = state == HeartManager::State::Free;
          // Normal, Full and Empty share the "empty" picture, since the number tells them apart;
          // only a free period swaps it.
          if (engine::Image* img = b->heartImg.get(); img && b->heartSpriteSet)
            SetPicture(*img, b->heartSpriteSet->GetSprite(free ? "inf" : "empty"));
          if (engine::Text* t = b->heartEA.get()) {
            // Switches the text's whole node, so anything placed under it disappears as well.
            t->node().SetActive(!free);
            // Coming back from a free period: the count was not written meanwhile.
            if (!free && b->apiData) t->text = std::to_string(b->apiData->heart->Value());
          }
        })
        .AddTo(this);
  }
  CoreSystem* core = CoreSystem::GetInstance();
  if (TierManager* tiers = core ? core->tierManager.get() : nullptr) {
    tiers->userTier
        .Subscribe([self](const TierManager::TierPtr& tier) {
          TopBanner* b = self.get();
          // The tier may be null; the picture then stays as it was.
          if (!b || !tier) return;
          if (engine::Image* img = b->tierImg.get()) SetPicture(*img, TierPicture(b->tierSpriteSet, *tier));
        })
        .AddTo(this);
  } else {
    engine::Log::Warning(ToString() + ": no tier manager; the tier is not shown");
  }
}

void TopBanner::Update() {
  HeartManager* hearts = heartManager_.get();
  engine::Text* t = heartTime.get();
  if (!hearts || !t) return;
  const auto state = hearts->currentState.Value();
  // While Full the time passed in has no effect, as the text is then a fixed word.
  t->text =
      HeartTimerText(state, state == HeartManager::State::Free ? hearts->heartFreeTime() : hearts->heartFilledAfter());
}
