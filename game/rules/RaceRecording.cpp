#include "game/rules/RaceRecording.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

bool Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

/// An integer member within [lo, hi]; a float, a text or a number out of range is refused.
bool ReadInt(const json& j, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out, std::string* why) {
  auto it = j.find(key);
  if (it == j.end()) return Fail(why, std::string("no \"") + key + "\"");
  if (!it->is_number_integer()) return Fail(why, std::string("\"") + key + "\" is no whole number");
  const std::int64_t v =
      it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(hi) ? hi + 1 : it->get<std::int64_t>();
  if (v < lo || v > hi) return Fail(why, std::string("\"") + key + "\" out of range");
  out = v;
  return true;
}

bool ReadBool(const json& j, const char* key, bool& out, std::string* why) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_boolean()) return Fail(why, std::string("\"") + key + "\" is no true or false");
  out = it->get<bool>();
  return true;
}

}  // namespace

bool RaceRecording::HeldAt(std::int32_t frame) const {
  // Toggles before or on the frame: an odd count means the last one was a press.
  auto past = std::upper_bound(toggles.begin(), toggles.end(), frame);
  return (past - toggles.begin()) % 2 == 1;
}

std::string RaceRecording::ToText() const {
  json j = {{"format", kFormat}, {"game", game},       {"seed", seed},     {"tier", tier},
            {"rating", rating},  {"booster", booster}, {"shield", shield}, {"toggles", toggles}};
  return j.dump();
}

std::optional<RaceRecording> RaceRecording::Parse(std::string_view text, std::string* why) {
  if (text.size() > kMaxBytes) {
    Fail(why, "record of " + std::to_string(text.size()) + " bytes, over " + std::to_string(kMaxBytes));
    return std::nullopt;
  }
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Fail(why, "record is no JSON object");
    return std::nullopt;
  }
  RaceRecording r;
  std::int64_t v = 0;
  if (!ReadInt(j, "format", 0, std::numeric_limits<std::int32_t>::max(), v, why)) return std::nullopt;
  if (v != kFormat) {
    Fail(why, "record format " + std::to_string(v) + ", not " + std::to_string(kFormat));
    return std::nullopt;
  }
  auto game = j.find("game");
  if (game == j.end() || !game->is_string() || game->get_ref<const std::string&>().empty() ||
      game->get_ref<const std::string&>().size() > 32) {
    Fail(why, "\"game\" is no version text");
    return std::nullopt;
  }
  r.game = game->get<std::string>();
  if (!ReadInt(j, "seed", 0, std::numeric_limits<std::uint32_t>::max(), v, why)) return std::nullopt;
  r.seed = static_cast<std::uint32_t>(v);
  if (!ReadInt(j, "tier", 0, 45, v, why)) return std::nullopt;
  r.tier = static_cast<std::int32_t>(v);
  if (!ReadInt(j, "rating", 0, 1'000'000, v, why)) return std::nullopt;
  r.rating = static_cast<std::int32_t>(v);
  if (!ReadBool(j, "booster", r.booster, why) || !ReadBool(j, "shield", r.shield, why)) return std::nullopt;
  auto toggles = j.find("toggles");
  if (toggles == j.end() || !toggles->is_array()) {
    Fail(why, "\"toggles\" is no list");
    return std::nullopt;
  }
  if (toggles->size() > kMaxToggles) {
    Fail(why, std::to_string(toggles->size()) + " toggles, over " + std::to_string(kMaxToggles));
    return std::nullopt;
  }
  std::int64_t last = -1;
  for (const json& t : *toggles) {
    if (!t.is_number_integer()) {
      Fail(why, "a toggle is no whole number");
      return std::nullopt;
    }
    const std::int64_t f = t.is_number_unsigned() && t.get<std::uint64_t>() > std::uint64_t(kMaxFrame)
                               ? std::int64_t(kMaxFrame) + 1
                               : t.get<std::int64_t>();
    if (f <= last || f > kMaxFrame) {
      Fail(why, "toggles out of order or past frame " + std::to_string(kMaxFrame));
      return std::nullopt;
    }
    last = f;
    r.toggles.push_back(static_cast<std::int32_t>(f));
  }
  return r;
}
