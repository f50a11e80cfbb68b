#pragma once
#include "game/network/ProxyRequest.h"

namespace YorlaAPI {

/// Answers POST "v1/use-heart" on the device: a race is started at the form's "use_at". Outside a free period it
/// spends a heart (refusing at 0; spending the first of a full set of 5 starts the refill clock at the use time);
/// within one it changes nothing but accepts. A stored free-period end that is no time text reads as no free period
/// (with a log line). Refused with (false, state) at 0 hearts, when "use_at" is no time text and when the store
/// cannot keep the use, with (false, nothing) when no readable state is stored; a refusal changes nothing.
class UseHeart : public IProxyPostRequest<UserState> {
 public:
  bool HandleRequest(const Form& form, Callback<UserState> callback) override;
};

}  // namespace YorlaAPI
