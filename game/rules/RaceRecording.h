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
  /// A text longer than this is refused unread: one form field of the server's (an honest race is some 100 bytes,
  /// and a finger tapping five times a second for a whole race still fits).
  static constexpr std::size_t kMaxBytes = 2048;
  /// Presses and releases together (at least two bytes each in the text).
  static constexpr std::size_t kMaxToggles = kMaxBytes / 2;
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
  /// One line of words: "yorla-race/1 GAME SEED TIER RATING BOOSTER SHIELD" (booster and shield 0 or 1), then the
  /// toggles as gaps (the first from frame 0, each next from the one before), so a form carries it at a byte a
  /// character.
  std::string ToText() const;
  /// Whether one more toggle at `frame` (past the last) keeps the text within kMaxBytes and kMaxToggles.
  bool Fits(std::int32_t frame) const;
  /// The record in `text`, or nothing with the reason in `why` (a size over kMaxBytes, another format, a field
  /// missing, no plain decimal number or out of range, toggles out of order, too many, or anything after them).
  static std::optional<RaceRecording> Parse(std::string_view text, std::string* why = nullptr);
  bool operator==(const RaceRecording&) const = default;
};
