#pragma once
#include "game/server/managers/ProxyRequest.h"

namespace YorlaAPI {

/// Answers POST "v1/use-heart" on the device: a race is started at the form's "use_at". Outside a free period it
/// spends a heart (refusing at 0; spending the first of a full set of 5 starts the refill clock at the use time);
/// within one it changes nothing but accepts. Refused with (false, state) at 0 hearts and when "use_at" or a stored
/// free-period end is no time text, with (false, nothing) when no readable state is stored; a refusal changes
/// nothing.
class UseHeart : public IProxyPostRequest<UserState> {
 public:
  bool HandleRequest(const Form& form, Callback<UserState> callback) override;
};

}  // namespace YorlaAPI
