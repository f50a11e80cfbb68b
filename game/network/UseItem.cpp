/*
 * Spends race items from the stored state in one step: both wishes are read from the form, both
 * stocks are checked, and only then are the counters lowered and handed to Keep together.
 */
#include "game/network/UseItem.h"

#include "engine/log/Log.h"
#include "game/network/PlayerPrefsProxy.h"

namespace YorlaAPI {
namespace {
ProxyRequestRegistration<UseItem> registration(ProxyPostRequestAttribute{"v1/use-item"}, "UseItem");

// Absent means not wanted; anything but a boolean is unreadable.
std::optional<bool> Wanted(const Form& form, const char* key) {
  if (!form.is_object()) return std::nullopt;
  const auto it = form.find(key);
  if (it == form.end()) return false;
  if (!it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}
}  // namespace

bool UseItem::HandleRequest(const Form& form, Callback<Unit> callback) {
  auto state = PlayerPrefsProxy::GetUserState();
  // The optional itself tells whether the member was readable, its value whether the item is
  // wanted.
  const auto booster = Wanted(form, "booster");
  const auto shield = Wanted(form, "shield");
  bool result = false;
  if (!state) {
    engine::Log::Info("UseItem :: no account state stored yet; refused");
  } else if (!booster || !shield) {
    engine::Log::Info("UseItem :: the form's booster and shield are not booleans; refused");
  } else if ((*booster && state->booster <= 0) || (*shield && state->shield <= 0)) {
    // With both wanted, booster 1 and shield 0 ends here with the booster still 1.
    result = false;
  } else {
    if (*booster) state->booster -= 1;
    if (*shield) state->shield -= 1;
    result = Keep(state.get());
  }
  if (callback) callback(result, Nothing<Unit>());
  return result;
}

}  // namespace YorlaAPI
