/*
 * Seeds two toggles from the configuration's flags and copies each later change back.
 */
#include "game/shop/ItemToggle.h"

#include "engine/object/Reflect.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameConfig.h"

YORLA_TYPE(ItemToggle, engine::Component, gameConfig, usingBooster, usingShield);

namespace {
void Bind(const void* owner, engine::Toggle* toggle, bool* flag) {
  if (!toggle || !flag) return;
  // The stored value is set silently and before the listener is added, so setting up writes
  // nothing back.
  toggle->SetIsOnWithoutNotify(*flag);
  // The lambda keeps a raw pointer into the configuration, which must outlive the listener.
  toggle->onValueChanged.AddListener(owner, [flag](bool on) { *flag = on; });
}
}  // namespace

void ItemToggle::Start() {
  if (!gameConfig) throw std::out_of_range(ToString() + ": no gameConfig");
  Bind(this, usingBooster.get(), &gameConfig->playerUsingBooster);
  Bind(this, usingShield.get(), &gameConfig->playerUsingShield);
}

void ItemToggle::OnDestroy() {
  if (engine::Toggle* t = usingBooster.get()) t->onValueChanged.RemoveListener(this);
  if (engine::Toggle* t = usingShield.get()) t->onValueChanged.RemoveListener(this);
}
