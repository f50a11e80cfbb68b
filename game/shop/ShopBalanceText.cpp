/*
 * Picks one of the model's counts by name in Start and copies it into the text on the same node
 * whenever it changes.
 */
#include "game/shop/ShopBalanceText.h"

#include "engine/object/Reflect.h"
#include "engine/ui/Text.h"

YORLA_TYPE(ShopBalanceText, engine::Component, aPIModel, count);

void ShopBalanceText::Start() {
  if (!aPIModel) throw std::out_of_range(ToString() + ": no aPIModel");
  engine::rx::ReactiveProperty<int>* value = count == "heart"     ? aPIModel->heart.get()
                                             : count == "pearl"   ? aPIModel->pearl.get()
                                             : count == "shield"  ? aPIModel->shield.get()
                                             : count == "booster" ? aPIModel->booster.get()
                                                                  : nullptr;
  // A misspelt name in the scene fails here at start instead of leaving a text that never changes.
  if (!value) throw std::out_of_range(ToString() + ": no count named \"" + count + "\"");
  engine::Ref<engine::Text> label(GetComponent<engine::Text>());
  value
      ->Subscribe([label](int n) {
        // The label is looked up at every change; without a Text the count is simply not shown.
        if (engine::Text* t = label.get()) t->text = std::to_string(n);
      })
      .AddTo(this);
}
