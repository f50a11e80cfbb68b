#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/Records.h"
#include "gameserver/Account.h"

namespace gameserver {

/// One entry the shop sells, with what the server alone knows of it.
struct CatalogueEntry {
  YorlaAPI::ShopItem item;
  /// "heart_free" entries: how long the free period lasts.
  std::chrono::seconds freeFor{0};
  /// "ad" entries: how often one account may take it a day (an ad view cannot be checked from here).
  int dailyLimit = 0;
};

/// The server's own shop. Entries are kept grouped as the shop shows them: groups in the order their names first
/// appear, entries within a group in the order given.
class Catalogue {
 public:
  /// The id that buys a random character; the game draws it, the server takes the pearls.
  static constexpr int randomCharacterId = 99;
  static constexpr int randomCharacterPrice = 5;
  /// No purchase or reward raises hearts, shields or boosters past this.
  static constexpr int heldCeiling = 999;
  static void AddHeld(std::int32_t& held, int more);

  /// The catalogue the server runs with when no file is given.
  static Catalogue Default();
  /// Reads a JSON array of shop entries (the game's keys, plus "free_minutes" and "daily_limit"). Throws
  /// std::runtime_error naming the first bad entry.
  static Catalogue FromFile(const std::filesystem::path& file);
  /// Same, from text.
  static Catalogue FromJson(const std::string& text);

  const CatalogueEntry* Find(int id) const;
  const std::vector<CatalogueEntry>& entries() const { return entries_; }
  /// The answer to a catalogue request: a JSON array of the entries, grouped.
  const std::string& json() const { return json_; }

  /// Charges the price (pearls; nothing for an ad) and gives the entry. Refused when pearls are short.
  static RuleResult Buy(Account& a, const CatalogueEntry& entry, YorlaAPI::DateTime now);

 private:
  explicit Catalogue(std::vector<CatalogueEntry> entries);
  std::vector<CatalogueEntry> entries_;
  std::string json_;
};

}  // namespace gameserver
