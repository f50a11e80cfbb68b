/*
 * Shows how the race moves the player's standing, offers an ad that improves the outcome, and
 * reports the final result on leaving. The centre is `targetTier`: Awake sets it to the standing
 * before the race, Start to the result without the ad, and HandleReward to the result with it. Its
 * subscribers redraw the rating and play the rise or fall, so setting the value is enough to
 * update the screen. Both results are worked out from the standing before the race, and the tier
 * manager is told only in Continue. Delayed callbacks reach the popup through a Ref and stop when
 * it is gone.
 */
#include "game/results/GameOverPopup.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/rx/FrameStreams.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/ContinueArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/CoreSystem.h"
#include "game/core/SpriteSet.h"
#include "game/core/Wiring.h"
#include "game/popups/Popup.h"
#include "game/race/GameResultData.h"
#include "game/server/YorlaAPIModel.h"
#include "game/tiers/TierManager.h"
#include "game/tiers/TierPictures.h"
#include "game/translation/YorlaTranslator.h"

YORLA_TYPE(GameOverPopup, engine::Component, aPIModel, gameoverPopup, resultData, nicknameText, rankingText, ratingText,
           tierImage, tierMaskImage, coverColor, backlightParticle, burntParticle, adText, adImage, watchADButton,
           continueButton, continueText, tierAdMessage, tierSpriteSet, adSpriteSet)
    .Method("WatchAD", &GameOverPopup::WatchAD)
    .Method("Continue", &GameOverPopup::Continue);

[[maybe_unused]] const bool kWiring = Wiring::Declare<GameOverPopup>([](const GameOverPopup&, Wiring& w) {
  // These are the three requests SetAdMessage chooses from, paired with the answer WatchAD waits
  // for.
  for (CoreMessage request :
       {CoreMessage::WATCH_AD_SCORE_X2, CoreMessage::WATCH_AD_TIER_PLUS2, CoreMessage::WATCH_AD_TIER_MAINTAIN})
    w.Asks(request, CoreMessage::WATCHING_AD_DONE);
  w.Captions("Continue");
});

namespace tw = engine::tween;

namespace {
/// A rise: a higher tier, or in an unranked tier the same tier with a higher level. A fall the other way round.
int Direction(const TierData& previous, const TierData& current) {
  if (current.tier != previous.tier) return current.tier > previous.tier ? 1 : -1;
  // Within a ranked tier a changed rating gives 0: going from 120 to 150 moves the number but
  // plays no rise.
  if (!current.IsUnranked() || current.rating == previous.rating) return 0;
  return current.rating > previous.rating ? 1 : -1;
}
/// Moves a part of the ad row to the row's middle, where it stands when it is the only part shown.
void CentreInRow(engine::Node& part) {
  if (auto* rt = part.GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({0, rt->anchoredPosition().y});
}
}  // namespace

void GameOverPopup::Awake() {
  if (CoreSystem* core = CoreSystem::GetInstance()) tierManager.Reset(core->tierManager.get());
  // Set before Start, which reads the value for the first pictures and the rating text.
  targetTier.SetValue(std::make_shared<const TierData>(CurrentStanding()));
}

TierData GameOverPopup::CurrentStanding() const {
  if (TierManager* m = tierManager.get())
    if (const auto& t = m->userTier.Value()) {
      // LEGEND is a course a standing can be shown at (--tier), never one the rules move: the race moves the raw
      // pair the server keeps, as the server will.
      if (t->tier > Tier::ULTIMATE_CHAMPION) return TierData(t->rawTier, t->rawRating);
      return *t;
    }
  return Fallback();
}

int GameOverPopup::PlayerRank() const {
  // Places outside the ladder's table are an error of the race; the last place is the safe reading.
  const int rank = resultData ? resultData->playerRank : 0;
  // Clamps to 0..9, so a rank of 12 is read as 9 and shown as 10.
  return rank < 0 ? 0 : rank > 9 ? 9 : rank;
}

const engine::Sprite* GameOverPopup::GetTierImage(const TierData& tier) const {
  return TierPicture(tierSpriteSet, tier);
}

void GameOverPopup::Send(CoreMessage message, std::shared_ptr<CoreMessageArgument> arg) {
  auto* sender = GetComponent<CoreMessageSender>();
  if (!sender) sender = node().AddComponent<CoreMessageSender>();
  sender->SendCoreMessage(message, std::move(arg));
}

void GameOverPopup::ShowPictures(const TierData& t) {
  if (engine::Image* i = tierImage.get()) SetPicture(*i, GetTierImage(t));
  if (engine::Image* i = tierMaskImage.get()) SetPicture(*i, GetTierImage(t));
}

void GameOverPopup::Start() {
  if (!GetComponent<CoreMessageSender>()) node().AddComponent<CoreMessageSender>();
  if (Popup* p = gameoverPopup.get()) p->Show();
  if (engine::Button* b = continueButton.get()) {
    // Inactive and scaled to nothing until the timer below brings it in, which leaves time for the
    // result to play first.
    b->node().SetActive(false);
    b->node().SetLocalScale({0, 0, 0});
  }
  if (engine::Text* t = nicknameText.get())
    t->text =
        aPIModel && aPIModel->userName && !aPIModel->userName->Value().empty() ? aPIModel->userName->Value() : "test";
  // Taken once, so the result and the ad's offer below start from the same standing.
  const TierData current = CurrentStanding();
  ShowPictures(*targetTier.Value());
  if (engine::Text* t = rankingText.get()) t->text = std::to_string(PlayerRank() + 1);
  if (engine::Text* t = ratingText.get()) t->text = std::to_string(targetTier.Value()->rating);

  targetTier
      .Subscribe([this](const TierPtr& t) {
        if (t) ShowTarget(*t);
      })
      .AddTo(this);
  // Pairwise hands over each value with the one before it, so Animate knows where the change
  // started.
  targetTier.AsObservable()
      .Where([](const TierPtr& t) { return t != nullptr; })
      .Pairwise()
      .Subscribe([this](const std::pair<TierPtr, TierPtr>& p) { Animate(*p.first, *p.second); })
      .AddTo(this);

  // Both subscriptions are in place by now, so this change reaches the rating and the animation.
  // False means without the ad's reward.
  targetTier.SetValue(std::make_shared<const TierData>(current.GetUpdatedTier(PlayerRank(), false)));
  HandleAdPart(current);

  engine::Ref<GameOverPopup> self(this);
  AddDisposable(engine::rx::Timer(kContinueAfter).Subscribe([self](const engine::rx::Unit&) {
    GameOverPopup* g = self.get();
    if (!g || !g->continueButton) return;
    engine::Node& n = g->continueButton->node();
    n.SetActive(true);
    tw::ScaleTo(n, 1.f, 0.3f).SetEase(tw::Ease::OutBack);
  }));
}

void GameOverPopup::ShowTarget(const TierData& t) {
  engine::Text* rating = ratingText.get();
  if (!rating) return;
  if (t.IsUnranked()) {
    rating->node().SetActive(false);
    return;
  }
  rating->node().SetActive(true);
  char* end = nullptr;
  // The count starts from the number on screen, so a second target carries on from there: "120"
  // with a target of 150 counts 120 to 150. Text that isn't wholly a number starts from 0.
  const long shown = std::strtol(rating->text.c_str(), &end, 10);
  const float from = end && *end == '\0' && !rating->text.empty() ? static_cast<float>(shown) : 0.f;
  engine::Ref<engine::Text> text(rating);
  engine::Ref<GameOverPopup> self(this);
  // The effect at the end follows what this place earns in the target's tier, not the difference
  // between the two numbers shown.
  const bool gain = TierData::GetIncrement(t.tier, PlayerRank(), false) > 0;
  // Stops a count still running, or two tweens would write to the same text.
  count_.Kill();
  count_ = tw::Number(from, static_cast<float>(t.rating), kCountSeconds, [text](float v) {
             if (engine::Text* x = text.get()) x->text = std::to_string(static_cast<int>(std::lround(v)));
           }).OnComplete([self, gain] {
    GameOverPopup* g = self.get();
    if (!g) return;
    if (!gain) {
      if (engine::ParticleSystem* burnt = g->burntParticle.get()) {
        burnt->Emit(30);
        burnt->Play();
      }
    } else if (engine::ParticleSystem* light = g->backlightParticle.get()) {
      light->node().SetLocalScale({0, 0, 0});
      light->Play();
      g->light_ = tw::ScaleTo(light->node(), 1.f, 0.5f).SetEase(tw::Ease::InBack);
    }
  });
}

void GameOverPopup::Animate(const TierData& previous, const TierData& current) {
  const int dir = Direction(previous, current);
  engine::Image* cover = coverColor.get();
  // Without a cover image there is nothing to hide the swap behind, so a changed tier gets its new
  // picture at once.
  if (dir == 0 || !cover) {
    if (dir != 0) ShowPictures(current);
    return;
  }
  // A rise fades through white and a fall through black, starting fully transparent.
  const float shade = dir > 0 ? 1.f : 0.f;
  cover->color = {shade, shade, shade, 0};
  if (dir > 0)
    if (engine::ParticleSystem* light = backlightParticle.get()) light->node().SetLocalScale({0, 0, 0});
  engine::Ref<GameOverPopup> self(this);
  // A copy, because the tween finishes about a second later, when the caller's reference may no
  // longer be valid.
  const TierData shown = current;
  cover_.Kill();
  cover_ = tw::ColorTo(*cover, {shade, shade, shade, 1}, 1.f).SetEase(tw::Ease::OutQuad).OnComplete([self, shown, dir] {
    GameOverPopup* g = self.get();
    if (!g) return;
    // The picture is swapped while the cover is opaque, so the change itself isn't seen; the cover
    // then fades out.
    g->ShowPictures(shown);
    if (dir > 0) {
      if (engine::ParticleSystem* light = g->backlightParticle.get()) {
        light->Play();
        g->light_ = tw::ScaleTo(light->node(), 1.f, 0.4f).SetEase(tw::Ease::InBack);
      }
    } else {
      if (engine::ParticleSystem* burnt = g->burntParticle.get()) {
        burnt->Emit(30);
        burnt->Play();
      }
      if (engine::ParticleSystem* light = g->backlightParticle.get()) light->Stop();
    }
    if (engine::Image* c = g->coverColor.get()) g->cover_ = tw::ColorTo(*c, {1, 1, 1, 0}, 0.5f);
    if (engine::Image* m = g->tierMaskImage.get()) {
      // On a rise the mask picture settles from slightly too large, on a fall from slightly too
      // small.
      m->node().SetLocalScale(dir > 0 ? engine::Vec3{1.1f, 1.1f, 1.1f} : engine::Vec3{0.9f, 0.9f, 1.1f});
      g->mask_ = tw::ScaleTo(m->node(), 1.f, 0.4f).SetEase(dir > 0 ? tw::Ease::InBack : tw::Ease::OutBack);
    }
  });
}

void GameOverPopup::HandleAdPart(const TierData& tier) {
  const int rank = PlayerRank();
  // The same race worked out twice, without and with the reward; the difference is what the ad is
  // worth.
  const TierData before = tier.GetUpdatedTier(rank, false);
  const TierData after = tier.GetUpdatedTier(rank, true);
  SetAdMessage(before, after);
  // An ad that changes nothing (the top of GOLD reaching PRO 0 either way, a loss at rating 0) is not offered.
  const bool offered = !(before == after);
  if (engine::Button* b = watchADButton.get()) b->node().SetActive(offered);
  if (!offered) {
    engine::Log::Info("GameOverPopup :: the ad would change nothing; none is offered");
    if (engine::Text* t = adText.get()) t->node().SetActive(false);
    if (engine::Image* i = adImage.get()) i->node().SetActive(false);
    return;
  }
  const bool bothRanked = !before.IsUnranked() && !after.IsUnranked();
  // Two ranked outcomes are compared by rating, so 120 and 140 give "+20". If either is unranked,
  // raw tiers are compared, so 3 and 5 give "+2".
  const int added = bothRanked ? after.rating - before.rating : after.rawTier - before.rawTier;
  const std::string text = "+" + std::to_string(added);
  const engine::Sprite* picture = nullptr;
  if (adSpriteSet) {
    if (!after.IsUnranked())
      picture = TierData::GetIncrement(after.tier, rank, false) > 0 ? adSpriteSet->GetSprite("x2") : nullptr;
    else
      picture = adSpriteSet->GetSprite(text);
  }
  // An unranked picture is the number itself ("+2"): the text beside it would only say it twice.
  const bool textShown = !picture || !after.IsUnranked();
  if (engine::Text* t = adText.get()) {
    t->text = text;
    t->node().SetActive(textShown);
    if (!picture) CentreInRow(t->node());
  }
  if (engine::Image* i = adImage.get()) {
    SetPicture(*i, picture);
    if (!textShown) CentreInRow(i->node());
  }
}

void GameOverPopup::SetAdMessage(const TierData& tierBeforeWatch, const TierData& tierAfterWatch) {
  if (!tierAfterWatch.IsUnranked()) {
    // Uses the same test as the picture in HandleAdPart, so the request sent matches what the row
    // shows.
    tierAdMessage = TierData::GetIncrement(tierAfterWatch.tier, PlayerRank(), false) <= 0
                        ? CoreMessage::WATCH_AD_TIER_MAINTAIN
                        : CoreMessage::WATCH_AD_SCORE_X2;
    return;
  }
  const bool keeps = tierBeforeWatch.tier > tierAfterWatch.tier || tierBeforeWatch.rating > tierAfterWatch.rating;
  tierAdMessage = keeps ? CoreMessage::WATCH_AD_TIER_MAINTAIN : CoreMessage::WATCH_AD_TIER_PLUS2;
}

void GameOverPopup::WatchAD() {
  // One request at a time and none after a reward. A failed ad clears the pending flag, so the
  // player can try again.
  if (hasWonReward || adPending_) return;
  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub) {
    engine::Log::Warning(ToString() + ": no CoreMessageBroadcaster is loaded; no ad can be asked for");
    return;
  }
  adPending_ = true;
  engine::Ref<GameOverPopup> self(this);
  // Subscribed before the request goes out, so an answer that comes during Send isn't missed.
  // First ends the subscription after one answer.
  adAnswer_ = hub->SubscribeForMessage(CoreMessage::WATCHING_AD_DONE)
                  .First()
                  .Subscribe([self](const CoreMessageBroadcaster::MessagePair& m) {
                    auto arg = std::dynamic_pointer_cast<AdResultMessageArg>(m.second);
                    if (GameOverPopup* g = self.get()) {
                      g->adPending_ = false;
                      // An answer without the expected argument type counts as a failed ad.
                      g->HandleReward(arg && arg->isSuccess);
                    }
                  });
  adAnswer_.AddTo(this);
  Send(tierAdMessage);
}

void GameOverPopup::HandleReward(bool adSuccess) {
  if (!adSuccess || hasWonReward) return;
  hasWonReward = true;
  if (engine::Button* b = watchADButton.get()) b->interactable = false;
  // Worked out from the standing before the race, not from the current target, which already
  // includes this race and would count it twice.
  auto target = std::make_shared<const TierData>(CurrentStanding().GetUpdatedTier(PlayerRank(), true));
  // Runs the subscriptions made in Start again, so the rating counts on and a changed tier plays
  // its animation from the result without the ad.
  targetTier.SetValue(target);
  target->Print();
  if (engine::Text* t = continueText.get()) {
    t->text = "Continue";
    if (auto* translator = t->GetComponent<YorlaTranslator>()) translator->SetOverrideKey("continue");
  }
  Send(CoreMessage::WATCHING_TIER_AD_DONE);
}

void GameOverPopup::Continue() {
  // A second tap would otherwise report the same race to the tier manager twice.
  if (continued_) return;
  continued_ = true;
  if (TierManager* m = tierManager.get())
    m->UpdateTier(*targetTier.Value(), PlayerRank(), hasWonReward);
  else
    engine::Log::Warning(ToString() + ": no tier manager; the result is not sent");
  auto arg = std::make_shared<ContinueArg>();
  arg->hasWonReward = hasWonReward;
  Send(CoreMessage::RETURN_TO_LOBBY, arg);
}
