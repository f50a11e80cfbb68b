#pragma once
// What the game takes from a server's answer. A 2xx status says only that something answered: a captive portal's
// login page, a broken proxy or a hostile server answer 200 too. An answer counts only when it reads as the
// operation's record.
#include <memory>
#include <string>
#include <string_view>

#include "game/server/AbstractNetworkManager.h"

namespace YorlaAPI {

/// The answer of an operation read as its record T, or null (with a Warning) when it is none. A record is a JSON
/// object whose fields, where present, read whole (a value of the wrong kind or out of range makes it no record),
/// with its key field where it has one (UserState: "heart"; UserTier: "tier"; User: an integer "id") and no negative
/// count of hearts, pearls, gold, items or ad refills. A ShopItemList is a JSON array (its rows read as the record
/// reader does); Unit takes any JSON object. Never throws.
template <class T>
std::shared_ptr<T> ReadAnswer(std::string_view body);

/// Whether `body` reads as the answer of the request `url` (a relative path, its query ignored) that the request log
/// sends: a UserState for the heart requests, a UserTier for the tier update, any JSON object for the others.
bool ReadsAsAnswerTo(std::string_view url, std::string_view body);

/// Reads the server's answer to "v1/me" as the account. Null (with a Warning) unless it is a JSON object with an
/// integer "id": anything else is no account, whatever its status said. A field whose value the record cannot take
/// (a wrong type, a number out of range, a negative count, "heart": "5") keeps its value in `current`, the device's
/// account, rather than the default, so a hostile or broken answer cannot zero the hearts; a key the answer lacks
/// still gives the default, and a null text reads as empty (the server's "no time"). `current` may be null (then the
/// default).
std::shared_ptr<User> ReadAccountAnswer(std::string_view body, const User* current);

}  // namespace YorlaAPI
