#pragma once
#include "game/network/ProxyRequest.h"

namespace YorlaAPI {

/// Answers POST "v1/use-item" on the device: the booster and the shield wanted for a race (the form's "booster" and
/// "shield", booleans) are spent from the stored state, or nothing is when one of them is not held. Answers
/// (result, nothing): the caller lowers the model's counters itself. No readable state stored, a form member that
/// is no boolean, or a store that cannot keep the change is refused and changes nothing.
class UseItem : public IProxyPostRequest<Unit> {
 public:
  bool HandleRequest(const Form& form, Callback<Unit> callback) override;
};

}  // namespace YorlaAPI
