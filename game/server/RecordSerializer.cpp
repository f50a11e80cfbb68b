/*
 * Loads a record field of a scene component from JSON, leaving the single keys to the record's own
 * from_json.
 */
#include "game/server/RecordSerializer.h"

#include "engine/object/Reflect.h"

namespace engine {

template <class R>
void Serializer<std::shared_ptr<R>,
                std::enable_if_t<std::is_same_v<R, YorlaAPI::User> || std::is_same_v<R, YorlaAPI::UserState> ||
                                 std::is_same_v<R, YorlaAPI::UserTier>>>::Read(const json& j, std::shared_ptr<R>& v,
                                                                               LoadContext& ctx) {
  // An explicit null clears the field, dropping a record it held before.
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_object()) ctx.Fail("expected a record object");
  auto r = std::make_shared<R>();
  YorlaAPI::from_json(j, *r);
  v = std::move(r);
}

// The body of Read is visible here alone, so each supported type must be instantiated here; a
// further type also needs adding to both enable_if conditions.
template struct Serializer<std::shared_ptr<YorlaAPI::User>>;
template struct Serializer<std::shared_ptr<YorlaAPI::UserState>>;
template struct Serializer<std::shared_ptr<YorlaAPI::UserTier>>;

}  // namespace engine
