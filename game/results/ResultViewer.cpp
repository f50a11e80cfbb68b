/*
 * Fills the result rows once at start from the finished race's data, then waits for a tap that
 * closes the popup and, after a delay, sends GAME_OVER. Start resets the timer that Update counts
 * up, and the clicked flag lets one tap through. The row index doubles as the racer's 0-based
 * place, so the order of the result list is the order on screen.
 */
#include "game/results/ResultViewer.h"

#include <string>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/rx/FrameStreams.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/CoreMessageSender.h"
#include "game/popups/Popup.h"
#include "game/race/CharacterRenderer.h"
#include "game/race/GameResultData.h"
#include "game/race/PlayerInfo.h"
#include "game/results/ResultEntry.h"
#include "game/rules/TierData.h"
#include "game/server/YorlaAPIModel.h"
#include "game/translation/YorlaTranslationService.h"

YORLA_TYPE(ResultViewer, engine::Component, resultPopup, resultEntries, playerRank, incrementCaption, resultData,
           aPIModel);

void ResultViewer::Send(CoreMessage message) {
  auto* sender = GetComponent<CoreMessageSender>();
  // The sender is added on first use, and later sends find it on the node.
  if (!sender) sender = node().AddComponent<CoreMessageSender>();
  sender->SendCoreMessage(message);
}

namespace {
/// The look of the ball that raced for `user`: its character's body; null when no ball of the loaded scenes did.
const engine::Sprite* LookOf(const std::shared_ptr<YorlaAPI::User>& user) {
  if (!user) return nullptr;
  for (PlayerInfo* info : engine::SceneManager::Instance().FindObjectsOfType<PlayerInfo>(true)) {
    // Compared by pointer: the result must hold the very User object the ball's PlayerInfo holds,
    // as an equal copy would not match.
    if (info->user != user) continue;
    auto* renderer = info->node().GetComponentInChildren<CharacterRenderer>(true);
    engine::SpriteRenderer* body = renderer ? renderer->spriteRenderers[0].get() : nullptr;
    return body ? body->sprite : nullptr;
  }
  return nullptr;
}
}  // namespace

void ResultViewer::Start() {
  timer = 0;
  if (Popup* p = resultPopup.get()) p->Show();
  // Skips the list alone: the popup is already shown and Update still takes the tap, so the player
  // can leave.
  if (!resultData) {
    engine::Log::Warning(ToString() + ": no result data; the list stays empty");
    return;
  }
  const std::size_t racers = resultData->result.size();
  if (racers > resultEntries.size())
    engine::Log::Warning(ToString() + ": " + std::to_string(racers) + " racers but only " +
                         std::to_string(resultEntries.size()) + " rows; the last ones are not listed");
  float h = 0;
  if (!resultEntries.empty() && resultEntries[0])
    if (auto* rect = resultEntries[0]->GetComponent<engine::RectTransform>()) h = rect->sizeDelta().y;
  // Runs over the rows, not the racers, so that surplus rows get hidden and surplus racers are
  // left out.
  for (std::size_t r = 0; r < resultEntries.size(); ++r) {
    ResultEntry* entry = resultEntries[r].get();
    if (!entry) continue;
    entry->node().SetActive(r < racers);
    if (r >= racers) continue;
    // Rows hang below one another at 1.15 times the first row's height: at height 100, row 2 sits
    // at y = -230.
    entry->node().SetLocalPosition({0, -h * 1.15f * static_cast<float>(r), 0});
    const bool isPlayer = static_cast<int>(r) == resultData->playerRank;
    std::shared_ptr<YorlaAPI::User> user = resultData->result[r];
    if (!user && isPlayer && aPIModel && aPIModel->user) user = aPIModel->user->Value();
    entry->ShowResult(user, static_cast<int>(r), isPlayer);
    if (isPlayer) ShowIncrementCaption(user);
    // Searches with the race's own record, not the signed-in user that may replace it above,
    // because LookOf matches the object a ball raced with.
    entry->ShowLook(LookOf(resultData->result[r]));
  }
  if (engine::Text* t = playerRank.get()) t->text = std::to_string(resultData->playerRank + 1);
  if (resultData->playerRank == 0) Send(CoreMessage::FIRST_PLACE);
}

void ResultViewer::Update() {
  timer += engine::Time::deltaTime();
  // A tap before the gate is dropped, not remembered; the player has to tap again.
  if (clicked || timer < kTapGateSeconds || !engine::Input::touchBegan()) return;
  // Set before the delay starts, since Update keeps running meanwhile and a second tap would start
  // a second timer.
  clicked = true;
  if (Popup* p = resultPopup.get()) p->Close();
  // The callback goes through a Ref and checks it when the timer fires, as the viewer may be gone
  // by then.
  engine::Ref<ResultViewer> self(this);
  AddDisposable(engine::rx::Timer(kGameOverDelay).Subscribe([self](const engine::rx::Unit&) {
    if (ResultViewer* v = self.get()) v->Send(CoreMessage::GAME_OVER);
  }));
}

void ResultViewer::ShowIncrementCaption(const std::shared_ptr<YorlaAPI::User>& player) {
  engine::Text* caption = incrementCaption.get();
  if (!caption) return;
  // The same fallback as in ResultEntry::ShowResult, so the caption fits the change shown on the
  // player's row.
  const TierData tier = player && player->user_tier ? TierData(*player->user_tier) : TierData();
  caption->text = tier.IsUnranked() ? YorlaTranslationService::Translate("steps", "Steps")
                                    : YorlaTranslationService::Translate("points", "Points");
}
