#pragma once
// Server records as fields of scene components: written in scene data in their JSON shape (the keys of the wire),
// for example "dummyUser": {"id": 1, "username": "Guest", "user_state": {"heart": 5}, "user_tier": {"tier": 3}}.
#include <memory>
#include <type_traits>

#include "engine/object/Serializer.h"
#include "game/rules/Records.h"

namespace engine {

template <class R>
struct Serializer<std::shared_ptr<R>,
                  std::enable_if_t<std::is_same_v<R, YorlaAPI::User> || std::is_same_v<R, YorlaAPI::UserState> ||
                                   std::is_same_v<R, YorlaAPI::UserTier>>> {
  /// Defined for the three record types in RecordSerializer.cpp.
  static void Read(const json& j, std::shared_ptr<R>& v, LoadContext& ctx);
};

}  // namespace engine
