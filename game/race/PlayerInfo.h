#pragma once
#include <memory>

#include "engine/object/Component.h"
#include "game/rules/Records.h"

/// Whom a ball races for: the results are built from these records.
class PlayerInfo : public engine::Component {
 public:
  std::shared_ptr<YorlaAPI::User> user;
};
