#pragma once
#include <memory>
#include <vector>

#include "engine/object/Asset.h"
#include "game/rules/Records.h"

/// The finishing order handed from the race to the results: shared by the race and result scenes.
class GameResultData : public engine::Asset {
 public:
  std::vector<std::shared_ptr<YorlaAPI::User>> result;
  /// The player's 0-based place in `result`.
  int playerRank = 0;
};
