#pragma once
#include <string>
#include <vector>

#include "game/race/trainer/BalanceReport.h"
#include "game/rules/Records.h"
#include "game/rules/Tier.h"

/// The batch trainer: races on a tier's course again and again, headless and as fast as one core runs, and sums the
/// trials up into a balance report.
///
/// Two kinds of run. Without `player` every one of the ten racers (the player's ball too) is driven by the brain
/// under test (`smart`, `dumb`, or `both`: five of each), and a trial lasts until all have crossed the end line or
/// `trialLimit` has passed. With `player` the player's ball is driven by a model of a player ("hold": the finger held
/// throughout; "rhythm": the blind rhythm player, pressed 0.8 to 3 s and released 0.2 to 1 s whatever lies ahead;
/// "human": HumanPlayerBrain, which looks at the screen and reacts as a person does), the nine opponents get the
/// game's brains for the tier, and a trial ends with the race's result, as the player would see it.
struct TrainerOptions {
  std::vector<Tier> tiers;
  int races = 10;
  /// Race k of every tier runs on seed `seed` + k.
  unsigned seed = 1;
  std::string brain = "both";
  std::string player;
  float trialLimit = 180;
};

/// One trial on `tier` with `seed`; the engine it makes is gone when it returns.
RaceRecord RunTrial(Tier tier, unsigned seed, const TrainerOptions& options);
/// Every trial of every tier asked for, summed up per tier.
std::vector<TierReport> RunTrainer(const TrainerOptions& options);
/// The one-line description of a run that heads its report.
std::string TrainerHeader(const TrainerOptions& options);

/// The raw standing at the start of a tier: its first step below PRO, the start of its rating band from PRO on
/// (LEGEND, which no rating reaches, as ULTIMATE_CHAMPION).
YorlaAPI::UserTier FirstStandingOf(Tier tier);

/// A race at a chosen tier with no server stands on a local account of FirstStandingOf(tier). LEGEND is set on the
/// tier manager directly, so that the LEGEND course and caps are raced.
void StandAtTier(Tier tier);
