#pragma once
#include "game/network/ProxyRequest.h"

namespace YorlaAPI {

/// Answers GET "v1/acquire-heart" on the device: a heart becomes due. Accepted when fewer than 5 hearts are held and
/// the stored due time is at most 5 seconds away; the next heart is then due 15 minutes after the previous due time.
/// Refused (false, state) otherwise and when the store cannot keep the heart, and (false, nothing) when no readable
/// state is stored; a refusal changes nothing.
class AcquireHeart : public IProxyGetRequest<UserState> {
 public:
  bool HandleRequest(Callback<UserState> callback) override;
};

}  // namespace YorlaAPI
