/*
 * Runs the race set-up as one routine spread over many frames. Load clears away a running race
 * scene, starts the race's record, opens the scene afresh and dresses the player's ball, then
 * connects the opponents one at a time. The steps share connectors_, randomArray,
 * userNamesSelected and numberOfSmarts, which must be filled before the first ConnectOpponent. The
 * random draws follow the race's seed, so reordering them changes what a recorded race replays.
 */
#include "game/race/setup/GameLoader.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/Reflect.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/tween/NodeTweens.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/characters/CharacterSystemData.h"
#include "game/characters/RandomKeyOrder.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/CoreSystem.h"
#include "game/core/GameConfig.h"
#include "game/core/Wiring.h"
#include "game/race/AIBallConnector.h"
#include "game/race/BallControllerBrain.h"
#include "game/race/BallItem.h"
#include "game/race/CharacterRenderer.h"
#include "game/race/PlayerInfo.h"
#include "game/race/RaceTape.h"
#include "game/race/setup/LoadingSlot.h"
#include "game/rules/TierData.h"
#include "game/server/YorlaAPIModel.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(GameLoader, engine::Component, gameConfig, characterSystemData, playerLoadingSlot, loadingSlotList, apiData,
           spriteSets, canvasObject, randomUserNames, dumbControllerBrain, smartControllerBrain);

[[maybe_unused]] const bool kWiring =
    Wiring::Declare<GameLoader>([](const GameLoader&, Wiring& w) { w.Opens(GameLoader::raceSceneName); });

namespace {

/// Every active node tagged `tag` in the loaded scenes, in load and hierarchy order.
void CollectTagged(engine::Node& node, std::string_view tag, std::vector<engine::Node*>& out) {
  // An inactive node hides its whole subtree, so a ball under a switched-off parent is not counted
  // as an opponent.
  if (!node.activeSelf()) return;
  if (node.CompareTag(tag)) out.push_back(&node);
  for (const auto& child : node.children()) CollectTagged(*child, tag, out);
}

std::vector<engine::Node*> FindAllWithTag(std::string_view tag) {
  std::vector<engine::Node*> out;
  for (const auto& scene : engine::SceneManager::Instance().scenes())
    for (const auto& root : scene->roots()) CollectTagged(*root, tag, out);
  return out;
}

}  // namespace

void GameLoader::Start() { StartRoutine(Load()); }

engine::Routine GameLoader::Load() {
  auto& scenes = engine::SceneManager::Instance();
  // The old race scene must be gone first: tags are searched across all loaded scenes, and its
  // balls would be picked up along with the new ones.
  if (scenes.GetScene(raceSceneName)) {
    auto unload = scenes.UnloadSceneAsync(raceSceneName);
    co_await engine::WaitUntil([&unload] { return unload->isDone; });
  }
  // From here on the race draws from its own seed only, so its record plays it again.
  const auto standing = PlayerRawTier();
  RaceTape::Here().Begin(standing->tier, standing->rating, gameConfig && gameConfig->playerUsingBooster,
                         gameConfig && gameConfig->playerUsingShield);
  // Loaded only after Begin, so that anything the scene draws while it starts already comes from
  // the race's seed.
  auto load = scenes.LoadSceneAsync(raceSceneName);
  co_await engine::WaitUntil([&load] { return load->isDone; });

  SetupPlayerBall();
  connectors_.clear();
  for (engine::Node* ball : FindAllWithTag("AIBall"))
    if (auto* connector = ball->GetComponent<AIBallConnector>()) connectors_.emplace_back(connector);
  numberOfMultiPlayer = static_cast<int>(connectors_.size());

  randomArray = GetRandomArray(numberOfMultiPlayer);
  userNamesSelected = GetRandomUserNames(numberOfMultiPlayer);
  numberOfSmarts = GetNumberOfSmarts(PlayerTier());

  for (int i = 0; i < numberOfMultiPlayer; ++i) {
    co_await engine::WaitSeconds(engine::Random::Range(0.05f, 0.5f));
    ConnectOpponent(i);
  }
  engine::Log::Info("Racers connected: " + std::to_string(numberOfMultiPlayer + 1));
  co_await engine::WaitSeconds(1.5);
  SlideAway();
}

// Opponent i takes name i and connector i but the slot randomArray[i], so the cards light up out
// of order: with randomArray {2, 0, 1} the first opponent fills the third slot. A list that is too
// short throws through at().
void GameLoader::ConnectOpponent(int i) {
  auto user = std::make_shared<YorlaAPI::User>();
  user->username = userNamesSelected.at(static_cast<size_t>(i));
  user->user_tier = RandomTier(*PlayerRawTier());
  const CharacterSpriteSet* look = RandomSpriteSet(*user->user_tier);
  LoadingSlot* slot = loadingSlotList.at(static_cast<size_t>(randomArray.at(i))).get();
  if (!slot)
    throw std::out_of_range("GameLoader: loadingSlotList[" + std::to_string(randomArray.at(i)) + "] is not set");
  slot->Connect(*user, *user->user_tier, *look);
  AIBallConnector* connector = connectors_.at(static_cast<size_t>(i)).get();
  if (!connector) return;  // the race scene went while the screen was filling
  // Smart brains go to the lowest indices: with numberOfSmarts 3, opponents 0 to 2 are smart and
  // the rest dumb. A count above the number of opponents makes them all smart.
  connector->ConnectUser(user)
      .ConnectCharacterSpriteSet(look)
      .ConnectBrain(i < numberOfSmarts ? smartControllerBrain : dumbControllerBrain)
      .InitializeFSM();
}

void GameLoader::SlideAway() {
  // The slide moves another node, which may outlive this loader.
  auto done = [self = engine::Ref<GameLoader>(this)] {
    if (!self) return;
    auto* sender = self->GetComponent<CoreMessageSender>();
    if (!sender) sender = self->node().AddComponent<CoreMessageSender>();
    sender->SendCoreMessage(CoreMessage::GAME_LOADING_DONE);
  };
  // With no screen to slide there is no tween to complete, so the message has to be sent directly.
  if (!canvasObject) {
    done();
    return;
  }
  engine::tween::LocalMoveYTo(*canvasObject, 3000, 0.5f).SetEase(engine::tween::Ease::InQuart).OnComplete(done);
}

// The slot is filled even when no tagged ball is found, which only logs a warning. A missing look
// is stricter: PlayerSpriteSet throws before anything is changed, so the look can be dereferenced
// below.
void GameLoader::SetupPlayerBall() {
  auto user = PlayerUser();
  const CharacterSpriteSet* look = PlayerSpriteSet();
  if (engine::Node* ball = engine::SceneManager::Instance().FindWithTag("PlayerBall")) {
    if (auto* info = ball->GetComponent<PlayerInfo>()) info->user = user;
    if (auto* items = ball->GetComponent<BallItem>(); items && gameConfig)
      items->SetItem(gameConfig->playerUsingBooster, gameConfig->playerUsingShield);
    if (auto* renderer = ball->GetComponentInChildren<CharacterRenderer>(true)) renderer->ApplySpriteSet(look);
  } else {
    engine::Log::Warning("No PlayerBall in the race scene");
  }
  if (playerLoadingSlot) playerLoadingSlot->Connect(*user, *PlayerRawTier(), *look);
}

std::shared_ptr<YorlaAPI::User> GameLoader::PlayerUser() const {
  if (apiData && apiData->user && apiData->user->Value()) return apiData->user->Value();
  engine::Log::Info("Nobody is signed in: racing as a local player");
  auto user = std::make_shared<YorlaAPI::User>();
  user->username = "Player";
  user->user_tier = PlayerRawTier();
  return user;
}

// Never returns null, because callers dereference the result directly: a missing standing becomes
// a default-constructed one.
std::shared_ptr<YorlaAPI::UserTier> GameLoader::PlayerRawTier() const {
  if (apiData && apiData->userTier && apiData->userTier->Value()) return apiData->userTier->Value();
  return std::make_shared<YorlaAPI::UserTier>();
}

Tier GameLoader::PlayerTier() const {
  if (auto* core = CoreSystem::GetInstance())
    if (auto* tiers = core->tierManager.get(); tiers && tiers->userTier.Value()) return tiers->userTier.Value()->tier;
  return TierData(*PlayerRawTier()).tier;
}

int GameLoader::GetNumberOfSmarts(Tier tier) { return SmartOpponentsAt(static_cast<int>(tier)); }

std::vector<std::string> GameLoader::GetRandomUserNames(int number) const {
  std::vector<std::string> names = randomUserNames;
  SortByRandomKey(names);
  // Checked before the resize, which would otherwise pad the list with empty names.
  if (number < 0 || static_cast<size_t>(number) > names.size())
    throw std::out_of_range("GameLoader: " + std::to_string(number) + " opponents but " + std::to_string(names.size()) +
                            " names in randomUserNames");
  names.resize(static_cast<size_t>(number));
  return names;
}

std::vector<int> GameLoader::GetRandomArray(int length) {
  std::vector<int> order(static_cast<size_t>(std::max(length, 0)));
  for (int i = 0; i < length; ++i) order[static_cast<size_t>(i)] = i;
  // Each place swaps with a later one, never with itself, and this is what yields a single cycle.
  // For length 3, drawing 2 and then 2 turns 0,1,2 into 2,1,0 and then into 2,0,1. Length 1 makes
  // no swap and returns {0}.
  for (int i = 0; i + 1 < length; ++i)
    std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(engine::Random::Range(i + 1, length))]);
  return order;
}

std::shared_ptr<YorlaAPI::UserTier> GameLoader::RandomTier(const YorlaAPI::UserTier& userTier) {
  auto tier = std::make_shared<YorlaAPI::UserTier>();
  if (userTier.tier < TierData::rankedRawTier) {
    // The integer Range leaves out its upper end, so the step is -5 to 4. From tier 2 that gives
    // -3 to 6, with the negative results raised to 0; the top clamp keeps these opponents off the
    // ranked ladder.
    tier->tier = std::clamp(userTier.tier + engine::Random::Range(-5, 5), 0, TierData::rankedRawTier - 1);
    tier->rating = 0;
  } else {
    tier->rating = std::clamp(userTier.rating + engine::Random::Range(-500, 500), 0, 5000);
    tier->tier = TierData::rankedRawTier;
  }
  return tier;
}

const CharacterSpriteSet* GameLoader::PlayerSpriteSet() const {
  return LookAt(characterSystemData ? characterSystemData->GetSelectedCharacterId() : 0);
}

const CharacterSpriteSet* GameLoader::RandomSpriteSet(const YorlaAPI::UserTier& tier) const {
  // n is an exclusive bound: 1 leaves only id 0, and 4 leaves ids 0 to 3.
  const int n = tier.tier < 11 ? 1 : tier.tier < 21 ? 4 : static_cast<int>(spriteSets.size());
  return LookAt(engine::Random::Range(0, n));
}

const CharacterSpriteSet* GameLoader::LookAt(int id) const {
  // A negative id becomes a huge index in the cast, so at() rejects it just like one past the end.
  const CharacterSpriteSet* look = spriteSets.at(static_cast<size_t>(id));
  if (!look) throw std::out_of_range("GameLoader: spriteSets[" + std::to_string(id) + "] is not set");
  return look;
}
