/*
 * Turns slot taps and the two draw buttons into core messages, and keeps the pearl count, ad
 * progress and NEW marks in step with their data. Start sets up the sender and the subscriptions.
 * A tap goes through TrySelectCharacter and ends in a popup or in SELECT_CHARACTER. Both draws are
 * asynchronous: an ad waits in compDisp for the hub's answer, a purchase waits for the server's
 * callback, and only a successful answer sends the message that follows.
 */
#include "game/collection/CharacterView.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/CharacterSystemData.h"
#include "game/characters/CharacterUnlockData.h"
#include "game/collection/CharacterPopup.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/CoreSystem.h"
#include "game/core/SelectCharacterArg.h"
#include "game/core/Wiring.h"
#include "game/popups/Popup.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"

// coreMessageSender and compDisp are left off the list because they are filled at run time, not
// from scene data.
YORLA_TYPE(CharacterView, engine::Component, apiModel, characterSystemData, characterUnlockDataList, characterPopup,
           adButton, purchaseButton, adButtonImage, adButtonOff, adButtonOn, pearlEA, adCount)
    .Method("WatchAdForCharacter", &CharacterView::WatchAdForCharacter)
    .Method("PurchaseRandomCharacter", &CharacterView::PurchaseRandomCharacter);

[[maybe_unused]] const bool kWiring = Wiring::Declare<CharacterView>([](const CharacterView& view, Wiring& w) {
  w.Asks(CoreMessage::WATCH_AD_CHARACTER, CoreMessage::WATCHING_AD_DONE);
  // The draw paid for is made by the character system; the roulette waits for it.
  w.Asks(CoreMessage::PURCHASE_CHARACTER, CoreMessage::GET_RANDOM_CHARACTER);
  // The character card shows each mission under its key.
  for (const CharacterUnlockData* d : view.characterUnlockDataList)
    if (d) w.Captions(d->missionTextKey);
});

std::string CharacterView::AdRoundText(int adsWatched, int adsThisRound) {
  return std::to_string(adsWatched) + "/" + std::to_string(adsThisRound);
}

void CharacterView::Start() {
  // Checked before anything else, since the subscriptions below and TrySelectCharacter use this
  // pointer without testing it.
  if (!characterSystemData) throw std::out_of_range(ToString() + ": no characterSystemData");
  coreMessageSender = GetComponent<CoreMessageSender>();
  if (!coreMessageSender) coreMessageSender = node().AddComponent<CoreMessageSender>();
  if (apiModel && apiModel->pearl) {
    apiModel->pearl
        ->Subscribe([this](int pearls) {
          if (engine::Text* t = pearlEA.get()) t->text = std::to_string(pearls);
        })
        .AddTo(this);
  } else {
    engine::Log::Info(ToString() + " :: no user model; the pearls are not shown");
  }
  CharacterSystemData* data = characterSystemData;
  // Either counter changing runs the handler. The round's value itself is not used: it is there so
  // that a new round refreshes the text and picture with that round's size.
  engine::rx::CombineLatest(data->adCount.AsObservable(), data->adRound.AsObservable(),
                            [](int count, int round) { return std::pair<int, int>(count, round); })
      .Subscribe([this, data](const std::pair<int, int>& counters) {
        const int n = data->GetCountOfThisRound();
        if (engine::Text* t = adCount.get()) t->text = AdRoundText(counters.first, n);
        // The picture switches one ad short of the round: with n = 3, counts 0 and 1 show
        // adButtonOff and 2 shows adButtonOn.
        if (engine::Image* img = adButtonImage.get()) img->sprite = counters.first >= n - 1 ? adButtonOn : adButtonOff;
      })
      .AddTo(this);
  // Only a close clears the new-character marks: the popup starts closed, and that first value must not wipe marks
  // the player has not seen yet.
  if (const Popup* popup = GetComponent<Popup>()) {
    // Held by shared_ptr so that the handler can write it and every copy of the handler sees the
    // same flag. Only a change from true to false counts as a close; false after false does not.
    auto wasShowing = std::make_shared<bool>(popup->showingState.Value());
    popup->showingState
        .Subscribe([this, wasShowing](bool showing) {
          const bool closed = *wasShowing && !showing;
          *wasShowing = showing;
          if (!closed) return;
          characterSystemData->haveNewCharacter.SetValue(false);
          for (CharacterUnlockData* c : characterUnlockDataList)
            if (c) c->unlockedRecently.SetValue(false);
        })
        .AddTo(this);
  }
}

void CharacterView::Update() {
  // Checked on every update, so the buttons go dead soon after the last unlock, whatever caused
  // it. Nothing here enables them again.
  if (!AllCharacterUnlocked()) return;
  if (engine::Button* b = adButton.get()) b->interactable = false;
  if (engine::Button* b = purchaseButton.get()) b->interactable = false;
}

// Clear drops the pending ad answer but leaves the container usable for the next opening; Dispose,
// in OnDestroy, is final.
void CharacterView::OnDisable() { compDisp.Clear(); }

void CharacterView::OnDestroy() { compDisp.Dispose(); }

// Null entries are skipped, so a gap in the list does not keep the draws open.
bool CharacterView::AllCharacterUnlocked() const {
  for (const CharacterUnlockData* c : characterUnlockDataList)
    if (c && !c->Unlocked()) return false;
  return true;
}

void CharacterView::TrySelectCharacter(int characterId) {
  // There is no return here: an unlocked character that is already selected shows its popup and is
  // then sent as selected again. With random selected, id 8 lies past the eight entries, so no
  // popup opens.
  if (characterId == characterSystemData->selectedCharacterId.Value()) ShowCharacterPopup(characterId);
  if (characterId >= 0 && characterId < static_cast<int>(characterUnlockDataList.size())) {
    const CharacterUnlockData* c = characterUnlockDataList[static_cast<std::size_t>(characterId)];
    if (c && !c->Unlocked()) {
      ShowCharacterPopup(characterId);
      return;
    }
  }
  SelectCharacter(characterId);
}

void CharacterView::ShowCharacterPopup(int characterId) {
  if (characterId < 0 || characterId >= static_cast<int>(characterUnlockDataList.size())) return;
  const CharacterUnlockData* c = characterUnlockDataList[static_cast<std::size_t>(characterId)];
  CharacterPopup* popup = characterPopup.get();
  if (c && popup) popup->ShowPopup(*c);
}

void CharacterView::Send(CoreMessage message) {
  if (!coreMessageSender) coreMessageSender = node().AddComponent<CoreMessageSender>();
  coreMessageSender->SendCoreMessage(message);
}

void CharacterView::SelectCharacter(int characterId) {
  // Choosing the new character is looking at it: its NEW tag goes at once.
  if (characterId >= 0 && characterId < static_cast<int>(characterUnlockDataList.size()))
    if (CharacterUnlockData* c = characterUnlockDataList[static_cast<std::size_t>(characterId)])
      c->unlockedRecently.SetValue(false);
  // The id is passed on unchecked, which is how 8 reaches the receivers as random.
  auto arg = std::make_shared<SelectCharacterArg>();
  arg->selectedID = characterId;
  engine::Log::Info("Character selected :: " + std::to_string(characterId));
  if (!coreMessageSender) coreMessageSender = node().AddComponent<CoreMessageSender>();
  coreMessageSender->SendCoreMessage(CoreMessage::SELECT_CHARACTER, arg);
}

void CharacterView::WatchAdForCharacter() {
  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub) throw std::out_of_range(ToString() + ": no message hub");
  // Drops an earlier wait first. Otherwise two taps would leave two listeners, and one watched ad
  // would be counted twice.
  compDisp.Clear();
  // Subscribed before the request goes out: the hub delivers synchronously, so an answer given
  // during the request would otherwise be missed.
  compDisp.Add(hub->SubscribeForMessage(CoreMessage::WATCHING_AD_DONE)
                   .First()
                   .Subscribe([this](const CoreMessageBroadcaster::MessagePair& m) {
                     // A payload of another class gives null here and counts as an ad not watched.
                     const auto* result = dynamic_cast<const AdResultMessageArg*>(m.second.get());
                     if (result && result->isSuccess) Send(CoreMessage::WATCH_AD_DONE_CHARACTER);
                   }));
  Send(CoreMessage::WATCH_AD_CHARACTER);
}

void CharacterView::PurchaseRandomCharacter() {
  // Without a user model the balance counts as 0, so the player is sent to the shop page. With a
  // model, 4 pearls do the same and 5 go on to the purchase.
  const int pearls = apiModel && apiModel->pearl ? apiModel->pearl->Value() : 0;
  if (pearls < kDrawPearls) {
    engine::Log::Info("Not enough pearl");
    if (Popup* popup = GetComponent<Popup>()) popup->Close();
    SubjectFocusHomePage.OnNext(kShopPage);
    return;
  }
  CoreSystem* core = CoreSystem::GetInstance();
  YorlaAPI::AbstractNetworkManager* network = core ? core->networkManager() : nullptr;
  if (!network) {
    engine::Log::Info("Purchase failed :: no server client");
    return;
  }
  // The answer may come after this view is destroyed, so the callback holds a Ref and tests it
  // instead of capturing `this`.
  engine::Ref<CharacterView> self(this);
  network->WaitForResponse().PurchaseItem(kRandomCharacterItemId,
                                          [self](bool success, std::shared_ptr<YorlaAPI::UserState> state) {
                                            CharacterView* view = self.get();
                                            if (!success) engine::Log::Info("Purchase failed");
                                            if (!success || !view) return;
                                            // The answer carries the account's state after the purchase: that is the
                                            // refresh (a second request for the whole account, answered to nobody,
                                            // would change nothing on the screen).
                                            YorlaAPI::YorlaAPIModel* model = view->apiModel;
                                            // The state is replaced only where the model already
                                            // holds a user. A missing state skips the refresh but
                                            // not the draw.
                                            if (model && state && model->user && model->user->Value())
                                              model->SetUserState(state);
                                            // Sent last, so receivers making the draw already find
                                            // the account as it is after the purchase.
                                            view->Send(CoreMessage::PURCHASE_CHARACTER);
                                          });
}
