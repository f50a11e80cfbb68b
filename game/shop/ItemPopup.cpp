/*
 * Ties the held counts and the two choices to labels, markers and configuration flags by
 * subscriptions made in Start. A tap changes just the choice, or opens the offer when nothing is
 * held; marker and flag then follow through Mark. A count that drops to zero clears the choice,
 * and with it the flag the race start reads.
 */
#include "game/shop/ItemPopup.h"

#include <string>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Text.h"
#include "game/core/GameConfig.h"
#include "game/popups/Popup.h"

YORLA_TYPE(ItemPopup, engine::Component, aPIModel, gameConfig, boosterEA, shieldEA, boosterPopup, shieldPopup,
           boosterSelected, shieldSelected)
    .Method("TapBooster", &ItemPopup::TapBooster)
    .Method("TapShield", &ItemPopup::TapShield);

namespace {
void Tap(int held, engine::rx::ReactiveProperty<bool>& choice, const engine::Ref<Popup>& offer) {
  if (held > 0)
    choice.SetValue(!choice.Value());
  else if (Popup* p = offer.get())
    p->Show();
}

// The choice is captured by reference, so it must live as long as the subscription; both callers
// pass a member of the owner the subscription is added to.
void Follow(engine::Component& owner, engine::rx::ReactiveProperty<int>& count, engine::Ref<engine::Text> label,
            engine::rx::ReactiveProperty<bool>& choice) {
  count
      .Subscribe([label, &choice](int n) {
        if (engine::Text* t = label.get()) t->text = std::to_string(n);
        // An item spent or lost meanwhile cannot be chosen any more: the race start would be refused.
        if (n <= 0) choice.SetValue(false);
      })
      .AddTo(owner);
}

// The flag may be null when no configuration is set; the marker still follows the choice.
void Mark(engine::Component& owner, engine::rx::ReactiveProperty<bool>& choice, engine::Ref<engine::Node> marker,
          bool* flag) {
  choice
      .Subscribe([marker, flag](bool on) {
        if (engine::Node* m = marker.get()) m->SetActive(on);
        if (flag) *flag = on;
      })
      .AddTo(owner);
}
}  // namespace

void ItemPopup::Start() {
  if (!aPIModel) throw std::out_of_range(ToString() + ": no aPIModel");
  Follow(*this, *aPIModel->booster, boosterEA, usingBooster);
  Follow(*this, *aPIModel->shield, shieldEA, usingShield);
  Mark(*this, usingBooster, boosterSelected, gameConfig ? &gameConfig->playerUsingBooster : nullptr);
  Mark(*this, usingShield, shieldSelected, gameConfig ? &gameConfig->playerUsingShield : nullptr);
}

// Without a model the count is taken as 0, so the tap leads to the offer.
void ItemPopup::TapBooster() { Tap(aPIModel ? aPIModel->booster->Value() : 0, usingBooster, boosterPopup); }
void ItemPopup::TapShield() { Tap(aPIModel ? aPIModel->shield->Value() : 0, usingShield, shieldPopup); }
