/*
 * Runs the batch of trials tier by tier and gives each tier's records to Summarize. RunTrainer
 * calls RunTrial per seed, and RunTrial steps a BalanceTrial to its end before reading its record.
 * StandAtTier supplies the local account that places a race at its tier; it works on the api model
 * asset, and for LEGEND on the tier manager as well.
 */
#include "game/race/trainer/BalanceTrainer.h"

#include <memory>

#include "engine/object/Asset.h"
#include "game/core/CoreSystem.h"
#include "game/race/trainer/BalanceTrial.h"
#include "game/server/YorlaAPIModel.h"
#include "game/tiers/TierManager.h"

// Below PRO each tier spans nine raw steps, so index 2 starts at raw tier 18. From PRO on the raw
// tier is fixed and the rating decides: index 5 starts at 0, index 6 at 500, capped at
// ULTIMATE_CHAMPION.
YorlaAPI::UserTier FirstStandingOf(Tier tier) {
  const int t = static_cast<int>(tier);
  if (t < static_cast<int>(Tier::PRO)) return {t * 9, 0};
  return {TierData::rankedRawTier, (std::min(t, static_cast<int>(Tier::ULTIMATE_CHAMPION)) - 5) * 500};
}

void StandAtTier(Tier tier) {
  auto* model = engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
  if (!model) return;
  auto user = std::make_shared<YorlaAPI::User>();
  user->username = "Player";
  user->user_state = std::make_shared<YorlaAPI::UserState>();
  user->user_tier = std::make_shared<YorlaAPI::UserTier>(FirstStandingOf(tier));
  model->SetUser(user);
  if (tier != Tier::LEGEND) return;
  CoreSystem* core = CoreSystem::GetInstance();
  TierManager* tm = core ? core->tierManager.get() : nullptr;
  if (!tm) return;
  tm->FollowModel();  // so that its start does not read the model again over the tier set here
  // Built from the capped standing, then relabelled, since no rating gives LEGEND by itself.
  TierData legend(user->user_tier->tier, user->user_tier->rating);
  legend.tier = Tier::LEGEND;
  tm->userTier.SetValue(std::make_shared<const TierData>(legend));
}

RaceRecord RunTrial(Tier tier, unsigned seed, const TrainerOptions& options) {
  BalanceTrial trial(tier, seed, options);
  while (trial.Step()) {
  }
  return trial.Record();
}

std::vector<TierReport> RunTrainer(const TrainerOptions& options) {
  std::vector<TierReport> out;
  for (Tier tier : options.tiers) {
    std::vector<RaceRecord> races;
    // Seeds restart for each tier, so race k of one tier shares its seed with race k of another.
    for (int k = 0; k < options.races; ++k)
      races.push_back(RunTrial(tier, options.seed + static_cast<unsigned>(k), options));
    out.push_back(Summarize(std::string(ToString(tier)), races));
  }
  return out;
}

std::string TrainerHeader(const TrainerOptions& options) {
  // The last seed is inclusive: seed 1 with 10 races reads "1 to 10".
  std::string h = "Balance report: " + std::to_string(options.races) + " races per tier on seeds " +
                  std::to_string(options.seed) + " to " + std::to_string(options.seed + options.races - 1) + ", ";
  if (options.player.empty())
    h += "ten racers of brain " + options.brain + ", trials of at most " +
         std::to_string(static_cast<int>(options.trialLimit)) + " s";
  else
    h += "the player " +
         std::string(options.player == "hold"     ? "holding the finger throughout"
                     : options.player == "rhythm" ? "pressing in a blind rhythm"
                                                  : "played by the human model") +
         " against the game's opponents, until the result";
  return h;
}
