#include "game/network/AccountAnswer.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/log/Log.h"
#include "game/network/OutsideText.h"

namespace YorlaAPI {
namespace {
using nlohmann::json;

// The record's reader is the judge of what it takes: a key whose value comes back out of the read record unlike it
// went in was not taken. Such a value is replaced in `answer` by the device's own (or dropped, for the default).
void KeepRejected(json& answer, const json& read, const json* device, const std::string& where) {
  for (auto it = answer.begin(); it != answer.end();) {
    const std::string& key = it.key();
    json& value = it.value();
    const auto taken = read.find(key);
    const auto mine = device ? device->find(key) : json::const_iterator();
    const bool deviceHas = device && mine != device->end();
    // A nested record the reader took: judge its fields in turn.
    if (taken != read.end() && value.is_object() && taken->is_object()) {
      KeepRejected(value, *taken, deviceHas && mine->is_object() ? &*mine : nullptr, where + key + ".");
      ++it;
      continue;
    }
    const bool accepted = taken != read.end() && (*taken == value || (value.is_null() && taken->is_string()));
    // Not a field at all, or a nested record the reader left out with nothing better to put there.
    const bool unknown = taken == read.end() && !deviceHas;
    if (accepted || unknown) {
      ++it;
      continue;
    }
    if (deviceHas) {
      engine::Log::Warning("Account answer: \"" + where + key + "\" cannot be taken; the device's value stays");
      value = *mine;
      ++it;
    } else {
      it = answer.erase(it);
    }
  }
}

bool HasIntegerId(const json& answer) {
  const auto id = answer.find("id");
  if (id == answer.end()) return false;
  if (id->is_number_unsigned()) return id->get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max();
  return id->is_number_integer();
}

}  // namespace

std::shared_ptr<User> ReadAccountAnswer(std::string_view body, const User* current) {
  // An account nests three deep; a deeper text is not one, and would only cost time to read.
  json answer = JsonNestingDepth(body) <= 16 ? json::parse(body.begin(), body.end(), nullptr, false) : json();
  if (!answer.is_object() || !HasIntegerId(answer)) {
    engine::Log::Warning("Account answer: no account (not a JSON object with an integer \"id\")");
    return nullptr;
  }
  auto read = std::make_shared<User>();
  from_json(answer, *read);
  const json device = current ? json(*current) : json();
  KeepRejected(answer, json(*read), current ? &device : nullptr, "");
  auto user = std::make_shared<User>();
  from_json(answer, *user);
  return user;
}

}  // namespace YorlaAPI
