#pragma once
#include <memory>
#include <string_view>

#include "game/rules/Records.h"

namespace YorlaAPI {

/// Reads the server's answer to "v1/me" as the account. Null (with a Warning) unless it is a JSON object with an
/// integer "id": anything else is no account, whatever its status said. A field whose value the record cannot take
/// (a wrong type, a number out of range, "heart": "5") keeps its value in `current`, the device's account, rather
/// than the default, so a hostile or broken answer cannot zero the hearts; a key the answer lacks still gives the
/// default, and a null text reads as empty (the server's "no time"). `current` may be null (then the default).
std::shared_ptr<User> ReadAccountAnswer(std::string_view body, const User* current);

}  // namespace YorlaAPI
