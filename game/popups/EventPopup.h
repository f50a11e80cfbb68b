#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "game/rules/Records.h"

// Tiers are only named here: the tier manager, which queues these records, includes this folder.
enum class Tier : std::int32_t;

/// An announcement waiting for the home screen. The queue owns its records until they are removed. Each kind names
/// itself in `kind`, the name the data check's wiring uses (Wiring::Queues, Wiring::Shows).
class EventPopup {
 public:
  virtual ~EventPopup() = default;
};

/// A level changed within a tier (queued by the tier manager).
class LevelUpEventPopup : public EventPopup {
 public:
  static constexpr const char* kind = "levelup";
  LevelUpEventPopup(Tier tierBefore, Tier tierAfter, int levelBefore, int levelAfter)
      : tier_before(tierBefore), tier_after(tierAfter), level_before(levelBefore), level_after(levelAfter) {}
  Tier tier_before;
  Tier tier_after;
  int level_before;
  int level_after;
};

/// A new tier was reached, with its reward ("HEART x5").
class TierUpEventPopup : public EventPopup {
 public:
  static constexpr const char* kind = "tierup";
  TierUpEventPopup(Tier t, int l, std::string r) : tier(t), level(l), reward(std::move(r)) {}
  Tier tier;
  int level;
  std::string reward;
};

/// A shop item was bought.
class ItemPurchasedEventPopup : public EventPopup {
 public:
  static constexpr const char* kind = "item purchased";
  explicit ItemPurchasedEventPopup(std::shared_ptr<YorlaAPI::ShopItem> item) : itemPurchased(std::move(item)) {}
  std::shared_ptr<YorlaAPI::ShopItem> itemPurchased;
};

/// The player entered the top 100.
class LegendEventPopup : public EventPopup {
 public:
  static constexpr const char* kind = "legend";
};

/// Finishing the tutorial was stored.
class TutorialDoneEventPopup : public EventPopup {
 public:
  static constexpr const char* kind = "tutorial done";
  explicit TutorialDoneEventPopup(int earned = 0) : pearls(earned) {}
  /// What the reward brought: the account's pearls after the claim less those before it.
  int pearls = 0;
};

/// The game asks for a store review.
class ReviewRequestEventPopup : public EventPopup {
 public:
  static constexpr const char* kind = "review request";
};

/// The server refused something the player did on this device (a race start, a race's result, the end of a free
/// period): what it means for the player, as an English caption that the popup translates.
class ServerRefusedEventPopup : public EventPopup {
 public:
  static constexpr const char* kind = "server refused";
  explicit ServerRefusedEventPopup(std::string c) : caption(std::move(c)) {}
  std::string caption;
};
