#pragma once
#include <string>

#include "engine/object/Asset.h"

/// Settings of the game's own review request (a configuration asset).
class ReviewConfig : public engine::Asset {
 public:
  /// The fewest days between two requests.
  int requestingCoolTimeByDay = 3;
  /// The app's page in the store; only web addresses are ever opened.
  std::string storeAddress;

  void Reflect(engine::Reflector& r) override;
};

/// Where the review popup finds the use cases of the running manager (a configuration asset shared by both).
class ReviewUseCases;
class ReviewUtility : public engine::Asset {
 public:
  /// Set by the ReviewManager when it starts; null before.
  ReviewUseCases* useCases = nullptr;
};
