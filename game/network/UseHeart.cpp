/*
 * Answers a race start from the account state held on the device. The stored state and the form's
 * use_at are checked first, then the use time is compared with the end of the free period to
 * choose between spending a heart and merely accepting. The callback, when given, runs before the
 * method returns, with the same result.
 */
#include "game/network/UseHeart.h"

#include <chrono>

#include "engine/log/Log.h"
#include "game/core/KoreaTime.h"
#include "game/network/PlayerPrefsProxy.h"
#include "game/rules/TimeText.h"
#include "game/server/ServerConstants.h"

namespace YorlaAPI {
namespace {
ProxyRequestRegistration<UseHeart> registration(ProxyPostRequestAttribute{"v1/use-heart"}, "UseHeart");
}

bool UseHeart::HandleRequest(const Form& form, Callback<UserState> callback) {
  auto state = PlayerPrefsProxy::GetUserState();
  if (!state) {
    engine::Log::Info("UseHeart :: no account state stored yet; refused");
    if (callback) callback(false, nullptr);
    return false;
  }
  const auto useAtField = form.is_object() ? form.find("use_at") : form.end();
  const std::string useAtText =
      useAtField != form.end() && useAtField->is_string() ? useAtField->get<std::string>() : std::string();
  const auto useAt = ParseTimeText(useAtText);
  if (!useAt) {
    engine::Log::Info("UseHeart :: use_at \"" + useAtText + "\" is not a time text; refused");
    if (callback) callback(false, state);
    return false;
  }
  std::optional<DateTime> freeUntil;
  if (!state->heart_free_until.empty()) {
    freeUntil = ParseTimeText(state->heart_free_until);
    // An end nobody can read must not block every race: hearts count as if there were no free period.
    if (!freeUntil)
      engine::Log::Info("UseHeart :: stored heart_free_until \"" + state->heart_free_until +
                        "\" is not a time text; read as no free period");
  }
  // Ten seconds back, so that a use_at of the present moment lies after it and the spending branch
  // below is taken.
  if (!freeUntil) freeUntil = KoreaTime::Now() - std::chrono::seconds(10);
  // Copied before the spending, so that a failed Keep is answered with the old values.
  const UserState before = *state;
  bool spent = false;
  // The comparison is strict: a use exactly at the end is still free.
  if (*freeUntil < *useAt) {
    if (state->heart <= 0) {
      if (callback) callback(false, state);
      return false;
    }
    // Tested before the decrement: going from 5 to 4 sets the time, going from 4 to 3 leaves the
    // running one alone.
    if (state->heart == 5) state->heart_filled_at = FormatTimeText(*useAt + ServerConstants::heartRefillTime);
    state->heart -= 1;
    spent = true;
  }
  if (!Keep(spent ? state.get() : nullptr)) {
    if (callback) callback(false, std::make_shared<UserState>(before));
    return false;
  }
  if (callback) callback(true, state);
  return true;
}

}  // namespace YorlaAPI
