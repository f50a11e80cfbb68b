/*
 * Turns a race recording into one line of text and back, and answers from its toggles whether the
 * input is held. In memory the toggles are absolute frames, in the text they are gaps; ToText
 * subtracts and Parse adds them up again. A recorder asks Fits before adding a toggle, so that the
 * text stays within the limits Parse enforces.
 */
#include "game/rules/RaceRecording.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view kMagic = "yorla-race/1";

/// The words of `text`, split at single spaces; a trailing newline is allowed (a file's last line).
std::vector<std::string_view> Words(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::vector<std::string_view> out;
  // Two spaces in a row give an empty word rather than being merged, and the field checks in Parse
  // then refuse it.
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    out.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

/// A plain decimal number (digits only: no sign, no spaces) within [lo, hi].
bool Number(std::string_view word, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  // Twelve digits always fit in 64 bits, so the conversion below cannot overflow and its result
  // needs no check. Leading zeros are accepted.
  if (word.empty() || word.size() > 12 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  std::int64_t v = 0;
  std::from_chars(word.data(), word.data() + word.size(), v);
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

std::optional<RaceRecording> Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return std::nullopt;
}

}  // namespace

bool RaceRecording::HeldAt(std::int32_t frame) const {
  // Toggles before or on the frame: an odd count means the last one was a press.
  auto past = std::upper_bound(toggles.begin(), toggles.end(), frame);
  // With toggles 10 and 25, frame 10 has one toggle behind it and is held; frame 25 has two and is
  // released. The search relies on ascending order.
  return (past - toggles.begin()) % 2 == 1;
}

std::string RaceRecording::ToText() const {
  std::string s = std::string(kMagic) + " " + game + " " + std::to_string(seed) + " " + std::to_string(tier) + " " +
                  std::to_string(rating) + " " + (booster ? "1" : "0") + " " + (shield ? "1" : "0");
  std::int32_t last = 0;
  for (std::int32_t t : toggles) {
    // Toggles 0, 12, 30 are written as 0 12 18.
    s += " " + std::to_string(t - last);
    last = t;
  }
  return s;
}

bool RaceRecording::Fits(std::int32_t frame) const {
  if (toggles.size() >= kMaxToggles || frame > kMaxFrame) return false;
  const std::int32_t gap = frame - (toggles.empty() ? 0 : toggles.back());
  // The extra 1 is the space before the new gap. The whole text is rebuilt on each call.
  return ToText().size() + 1 + std::to_string(gap).size() <= kMaxBytes;
}

std::optional<RaceRecording> RaceRecording::Parse(std::string_view text, std::string* why) {
  if (text.size() > kMaxBytes)
    return Fail(why, "record of " + std::to_string(text.size()) + " bytes, over " + std::to_string(kMaxBytes));
  const auto words = Words(text);
  if (words.empty() || words[0] != kMagic) return Fail(why, "not a race record of format 1");
  // The format word and six settings make seven; a race without toggles ends there.
  if (words.size() < 7) return Fail(why, "the record ends before its settings");
  RaceRecording r;
  const std::string_view game = words[1];
  if (game.empty() || game.size() > 32 ||
      !std::all_of(game.begin(), game.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
    return Fail(why, "the game's version is no version");
  r.game = std::string(game);
  std::int64_t v = 0;
  if (!Number(words[2], 0, UINT32_MAX, v)) return Fail(why, "the seed is no number from 0 to 4294967295");
  r.seed = static_cast<std::uint32_t>(v);
  if (!Number(words[3], 0, 45, v)) return Fail(why, "the tier is no step from 0 to 45");
  r.tier = static_cast<std::int32_t>(v);
  if (!Number(words[4], 0, 1'000'000, v)) return Fail(why, "the rating is out of range");
  r.rating = static_cast<std::int32_t>(v);
  std::int64_t booster = 0, shield = 0;
  if (!Number(words[5], 0, 1, booster) || !Number(words[6], 0, 1, shield))
    return Fail(why, "the booster and the shield are 0 or 1");
  r.booster = booster == 1;
  r.shield = shield == 1;
  std::int64_t frame = 0;
  for (std::size_t i = 7; i < words.size(); ++i) {
    if (r.toggles.size() == kMaxToggles) return Fail(why, "more than " + std::to_string(kMaxToggles) + " toggles");
    // A gap of 0 is allowed only first (a finger down from the very first frame); later ones must move on.
    if (!Number(words[i], r.toggles.empty() ? 0 : 1, kMaxFrame, v)) return Fail(why, "a toggle is out of order");
    // Gaps 0 12 18 become frames 0, 12, 30. Both the sum so far and the gap are at most kMaxFrame,
    // so the sum cannot overflow before it is tested.
    frame += v;
    if (frame > kMaxFrame) return Fail(why, "a toggle past frame " + std::to_string(kMaxFrame));
    r.toggles.push_back(static_cast<std::int32_t>(frame));
  }
  return r;
}
