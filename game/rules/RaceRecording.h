#pragma once
// What decides a race and nothing else: the course seed, the player's standing and items, the game that played it and
// the frames at which the finger went down and up. The game writes one for every race, the server replays it to
// learn the place instead of believing it. Outside input on both sides: parsed with a size cap and every field
// checked.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RaceRecording {
  /// The format written; a text of another format is refused.
  static constexpr int kFormat = 1;
  /// A text longer than this is refused unread (an honest race is a few hundred bytes).
  static constexpr std::size_t kMaxBytes = 16 * 1024;
  /// Presses and releases together; a finger tapping 10 times a second for 3 minutes stays well below.
  static constexpr std::size_t kMaxToggles = 4000;
  /// The last frame a toggle may fall on: ten minutes of 1/60 s frames, far past the race's own time-out.
  static constexpr int kMaxFrame = 60 * 60 * 10;

  /// The game's version that played it ("1.0.0"): the server replays only versions it has.
  std::string game;
  std::uint32_t seed = 0;
  /// The player's raw standing when the race was set up (step 0..45 and rating).
  std::int32_t tier = 0;
  std::int32_t rating = 0;
  bool booster = false;
  bool shield = false;
  /// Racing frames (counted from 0 as the player's ball asks for its input) at which the input changed: the first
  /// is a press, then release, press... strictly increasing.
  std::vector<std::int32_t> toggles;

  /// Whether the finger is down on racing frame `frame`.
  bool HeldAt(std::int32_t frame) const;
  /// Compact JSON: {"format":1,"game":"1.0.0","seed":N,"tier":N,"rating":N,"booster":b,"shield":b,"toggles":[...]}.
  std::string ToText() const;
  /// The record in `text`, or nothing with the reason in `why` (a size over kMaxBytes, no JSON, another format, a
  /// field missing, of the wrong type or out of range, toggles out of order or too many).
  static std::optional<RaceRecording> Parse(std::string_view text, std::string* why = nullptr);
  bool operator==(const RaceRecording&) const = default;
};
