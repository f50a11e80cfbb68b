/*
 * Grants a due heart on the device. The handler reads the stored state, checks the heart count and
 * due time, changes its own copy and has Keep store it with the request before the callback hears
 * of success.
 */
#include "game/network/AcquireHeart.h"

#include <chrono>

#include "engine/log/Log.h"
#include "game/core/KoreaTime.h"
#include "game/network/PlayerPrefsProxy.h"
#include "game/rules/TimeText.h"
#include "game/server/ServerConstants.h"

namespace YorlaAPI {
namespace {
ProxyRequestRegistration<AcquireHeart> registration(ProxyGetRequestAttribute{"v1/acquire-heart"}, "AcquireHeart");
}

bool AcquireHeart::HandleRequest(Callback<UserState> callback) {
  auto state = PlayerPrefsProxy::GetUserState();
  engine::Log::Info("AcquireHeart!!");
  if (!state) {
    engine::Log::Info("AcquireHeart :: no account state stored yet; refused");
    if (callback) callback(false, nullptr);
    return false;
  }
  const auto due = ParseTimeText(state->heart_filled_at);
  if (!due) {
    engine::Log::Info("AcquireHeart :: stored heart_filled_at \"" + state->heart_filled_at +
                      "\" is not a time text; refused");
    if (callback) callback(false, state);
    return false;
  }
  // A heart due at 12:00:00 is accepted from 11:59:55 on.
  if (state->heart > 4 || KoreaTime::Now() + std::chrono::seconds(5) < *due) {
    if (callback) callback(false, state);
    return false;
  }
  const UserState before = *state;
  state->heart += 1;
  // Counted from the old due time, not from now, so overdue hearts can be claimed in a row: due at
  // 12:00 and claimed at 12:40, the next is due at 12:15.
  state->heart_filled_at = FormatTimeText(*due + ServerConstants::heartRefillTime);
  if (!Keep(state.get())) {
    if (callback) callback(false, std::make_shared<UserState>(before));
    return false;
  }
  if (callback) callback(true, state);
  return true;
}

}  // namespace YorlaAPI
