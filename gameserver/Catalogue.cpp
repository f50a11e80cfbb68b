/*
 * Turns a built-in list or a JSON file into a checked, grouped shop, and applies purchases to an
 * account. FromFile hands its text to FromJson, which like Default ends in the private
 * constructor, so entries reach a catalogue only through Check. The constructor also renders the
 * reply text once, and nothing here changes the entries afterwards. A purchase starts with Find,
 * whose entry then goes to Buy with the account. Buy edits that account in memory only; saving it
 * is left to the caller.
 */
#include "gameserver/Catalogue.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "gameserver/HeartRules.h"

namespace gameserver {
namespace {

// freeMinutes matters to heart_free rows and dailyLimit to ad rows, so the other rows leave them
// at 0.
CatalogueEntry Entry(int id, const char* group, const char* type, const char* detail, int quantity, const char* paidBy,
                     int price, int freeMinutes = 0, int dailyLimit = 0) {
  CatalogueEntry e;
  e.item.id = id;
  e.item.group_name = group;
  e.item.item_type = type;
  e.item.detail = detail;
  e.item.quantity = quantity;
  e.item.paid_by = paidBy;
  e.item.price = price;
  e.freeFor = std::chrono::minutes(freeMinutes);
  e.dailyLimit = dailyLimit;
  return e;
}

// `index` is the position in the list as given, counted from 0: an error in the third row says
// "shop entry 2".
void Check(const CatalogueEntry& e, std::size_t index) {
  const auto fail = [&](const std::string& why) {
    throw std::runtime_error("shop entry " + std::to_string(index) + " (id " + std::to_string(e.item.id) + "): " + why);
  };
  static const std::set<std::string> types = {"heart", "heart_free", "shield", "booster"};
  if (!types.count(e.item.item_type)) fail("item_type must be heart, heart_free, shield or booster");
  if (e.item.paid_by != "pearl" && e.item.paid_by != "ad") fail("paid_by must be pearl or ad");
  // A purchase of id 99 is answered before the catalogue is searched, so an entry under it could
  // never be bought.
  if (e.item.id == Catalogue::randomCharacterId) fail("id 99 is the random character");
  if (e.item.price < 0 || e.item.quantity < 0) fail("price and quantity cannot be negative");
  if (e.item.item_type == "heart_free" && e.freeFor.count() <= 0) fail("a heart_free entry needs free_minutes");
  // A free period is measured by freeFor, so its quantity may stay 0; an entry of another kind
  // would give nothing.
  if (e.item.item_type != "heart_free" && e.item.quantity <= 0) fail("quantity must be at least 1");
  if (e.item.paid_by == "ad" && e.dailyLimit <= 0) fail("an ad entry needs a daily_limit");
  if (e.item.group_name.empty()) fail("group_name is empty");
}

}  // namespace

Catalogue::Catalogue(std::vector<CatalogueEntry> entries) {
  std::set<int> ids;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Check(entries[i], i);
    if (!ids.insert(entries[i].item.id).second)
      throw std::runtime_error("shop entry " + std::to_string(i) + ": id " + std::to_string(entries[i].item.id) +
                               " is used twice");
  }
  // Grouped as the shop lists them: the shop groups by name in order of first appearance.
  std::vector<std::string> groups;
  for (const auto& e : entries)
    if (std::find(groups.begin(), groups.end(), e.item.group_name) == groups.end()) groups.push_back(e.item.group_name);
  // One pass per group keeps the given order inside it: rows of groups A, B, A come out as A, A,
  // B.
  for (const auto& g : groups)
    for (const auto& e : entries)
      if (e.item.group_name == g) entries_.push_back(e);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& e : entries_) {
    // Only `item` goes into the reply; freeFor and dailyLimit stay on the server.
    nlohmann::json j = e.item;
    j.erase("priceString");  // the shop fills it in itself
    list.push_back(std::move(j));
  }
  json_ = list.dump();
}

Catalogue Catalogue::Default() {
  return Catalogue({
      Entry(1, "Hearts", "heart", "x 5", 5, "pearl", 10),
      Entry(2, "Hearts", "heart", "x 5", 5, "ad", 0, 0, 3),
      Entry(3, "Free hearts", "heart_free", "1 hr", 0, "pearl", 30, 60),
      Entry(4, "Free hearts", "heart_free", "1 Day", 0, "pearl", 200, 24 * 60),
      Entry(5, "Items", "shield", "x 3", 3, "pearl", 15),
      Entry(6, "Items", "booster", "x 3", 3, "pearl", 15),
      Entry(7, "Items", "shield", "x 1", 1, "ad", 0, 0, 5),
      Entry(8, "Items", "booster", "x 1", 1, "ad", 0, 0, 5),
  });
}

Catalogue Catalogue::FromJson(const std::string& text) {
  // With exceptions off, malformed text comes back as a discarded value and gets the same error as
  // a non-array.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_array()) throw std::runtime_error("the shop catalogue must be a JSON array");
  std::vector<CatalogueEntry> entries;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const auto& row = j[i];
    if (!row.is_object()) throw std::runtime_error("shop entry " + std::to_string(i) + " is not an object");
    CatalogueEntry e;
    YorlaAPI::from_json(row, e.item);
    e.item.priceString.clear();
    // A missing key counts as 0, which Check later refuses where the entry needs the value. A
    // number in quotes or with a fraction, such as "60" or 60.0, throws here.
    const auto number = [&](const char* key) {
      const auto it = row.find(key);
      if (it == row.end()) return 0;
      if (!it->is_number_integer())
        throw std::runtime_error("shop entry " + std::to_string(i) + ": " + key + " must be a whole number");
      return it->get<int>();
    };
    e.freeFor = std::chrono::minutes(number("free_minutes"));
    e.dailyLimit = number("daily_limit");
    entries.push_back(std::move(e));
  }
  return Catalogue(std::move(entries));
}

Catalogue Catalogue::FromFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the shop catalogue " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return FromJson(text.str());
}

// The pointer leads into entries_, so it is good only while this catalogue lives; null means no
// such id.
const CatalogueEntry* Catalogue::Find(int id) const {
  for (const auto& e : entries_)
    if (e.item.id == id) return &e;
  return nullptr;
}

// With 997 held, adding 5 gives 999 and the rest is lost.
void Catalogue::AddHeld(std::int32_t& held, int more) { held = std::min(heldCeiling, held + more); }

// Pearls are compared before anything is changed, so a refusal leaves the account as it was. The
// daily limit of an ad entry is not looked at here: the caller counts it first.
RuleResult Catalogue::Buy(Account& a, const CatalogueEntry& entry, YorlaAPI::DateTime now) {
  const auto& item = entry.item;
  if (item.paid_by == "pearl") {
    if (a.state.pearl < item.price)
      return Refusal{409, "not_enough_pearl", "the entry costs " + std::to_string(item.price) + " pearls"};
    a.state.pearl -= item.price;
  }
  // The last branch can take heart_free for granted, since Check admits only four kinds.
  const auto add = AddHeld;
  if (item.item_type == "heart")
    add(a.state.heart, item.quantity);
  else if (item.item_type == "shield")
    add(a.state.shield, item.quantity);
  else if (item.item_type == "booster")
    add(a.state.booster, item.quantity);
  else
    HeartRules::AddFreePeriod(a, entry.freeFor, now);
  return std::nullopt;
}

}  // namespace gameserver
