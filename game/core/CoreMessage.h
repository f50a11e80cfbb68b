/*
 * Defines the messages of the bus together with a table of their names. The numeric value of a
 * message is its index in that table, and the lookups in both directions depend on this. A new
 * message therefore needs an enumerator, a name at the same position and a higher count.
 */
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/object/Serializer.h"

/// The kinds of message that travel over the bus. The value names are scene data (buttons send by name), so the
/// order and spelling are fixed.
enum class CoreMessage : std::int32_t {
  START_GAME_LOADING,
  GAME_LOADING_DONE,
  IN_GAME_RANKING,
  GAME_OVER,
  // Receivers get at the reward flag by casting the payload to ContinueArg.
  RETURN_TO_LOBBY,
  REPLAY,
  WATCH_AD_AFTER_GAME,
  WATCH_AD_REFILL_HEARTS,
  REFILL_HEARTS,
  USE_HEART,
  WATCH_AD_FOR_ITEM,
  START_TUTORIAL,
  TUTORIAL_DONE,
  // The payload of this message and the next is an AcquireItemMessageArg.
  ACQUIRE_HEART,
  ACQUIRE_PEARL,
  SUCCESS_PURCHASE_HEART,
  SUCCESS_PURCHASE_PEARL,
  SUCCESS_PURCHASE_HEART_FREE,
  WATCH_AD_SCORE_X2,
  WATCH_AD_SCORE_MAINTAIN,
  WATCH_AD_TIER_PLUS2,
  WATCH_AD_TIER_MAINTAIN,
  WATCH_AD_HEART_SHOP,
  WATCH_AD_HEART_HOME,
  // An answer alone does not mean a reward: isSuccess in the AdResultMessageArg payload decides.
  WATCHING_AD_DONE,
  WATCH_AD_BOOSTER_HOME,
  WATCH_AD_BOOSTER_SHOP,
  WATCH_AD_SHIELD_HOME,
  WATCH_AD_SHIELD_SHOP,
  SELECT_CHARACTER,
  CHARACTER_UNLOCKED,
  PLAYER_GET_CAPSULE,
  PLAYER_DESTROY_OBSTACLE,
  PLAYER_DESTROY_OBSTACLE_FEVER,
  PLAYER_FEVER_TIME,
  // The spelling is part of the scene data, so correcting it would break lookups by the stored
  // name.
  RESPAWN_LESS_THEN_5,
  WATCHING_TIER_AD_DONE,
  REACH_BRONZE,
  REACH_RANK,
  FIRST_PLACE,
  HOME_LOADED,
  REQUEST_RATING,
  WATCH_AD_CHARACTER,
  WATCH_AD_DONE_CHARACTER,
  PURCHASE_CHARACTER,
  GET_RANDOM_CHARACTER,
  INITIALIZE_UNLOCK_STATE,
  SHOW_CHARACTER_POPUP,
};

/// Number of CoreMessage values.
inline constexpr std::size_t coreMessageCount = 48;
// Ties the count to the last enumerator: 47 + 1 = 48. A message appended after
// SHOW_CHARACTER_POPUP must also replace it here, or the check still passes with the old count.
static_assert(static_cast<std::size_t>(CoreMessage::SHOW_CHARACTER_POPUP) + 1 == coreMessageCount);

template <>
struct engine::EnumNames<CoreMessage> {
  // The compiler checks neither the order nor the completeness of this list. Swapped entries would
  // silently exchange two messages' names, and a left-out entry would leave a null pointer at the
  // end.
  static constexpr std::array<const char*, coreMessageCount> names = {
      "START_GAME_LOADING",
      "GAME_LOADING_DONE",
      "IN_GAME_RANKING",
      "GAME_OVER",
      "RETURN_TO_LOBBY",
      "REPLAY",
      "WATCH_AD_AFTER_GAME",
      "WATCH_AD_REFILL_HEARTS",
      "REFILL_HEARTS",
      "USE_HEART",
      "WATCH_AD_FOR_ITEM",
      "START_TUTORIAL",
      "TUTORIAL_DONE",
      "ACQUIRE_HEART",
      "ACQUIRE_PEARL",
      "SUCCESS_PURCHASE_HEART",
      "SUCCESS_PURCHASE_PEARL",
      "SUCCESS_PURCHASE_HEART_FREE",
      "WATCH_AD_SCORE_X2",
      "WATCH_AD_SCORE_MAINTAIN",
      "WATCH_AD_TIER_PLUS2",
      "WATCH_AD_TIER_MAINTAIN",
      "WATCH_AD_HEART_SHOP",
      "WATCH_AD_HEART_HOME",
      "WATCHING_AD_DONE",
      "WATCH_AD_BOOSTER_HOME",
      "WATCH_AD_BOOSTER_SHOP",
      "WATCH_AD_SHIELD_HOME",
      "WATCH_AD_SHIELD_SHOP",
      "SELECT_CHARACTER",
      "CHARACTER_UNLOCKED",
      "PLAYER_GET_CAPSULE",
      "PLAYER_DESTROY_OBSTACLE",
      "PLAYER_DESTROY_OBSTACLE_FEVER",
      "PLAYER_FEVER_TIME",
      "RESPAWN_LESS_THEN_5",
      "WATCHING_TIER_AD_DONE",
      "REACH_BRONZE",
      "REACH_RANK",
      "FIRST_PLACE",
      "HOME_LOADED",
      "REQUEST_RATING",
      "WATCH_AD_CHARACTER",
      "WATCH_AD_DONE_CHARACTER",
      "PURCHASE_CHARACTER",
      "GET_RANDOM_CHARACTER",
      "INITIALIZE_UNLOCK_STATE",
      "SHOW_CHARACTER_POPUP",
  };
};

/// The value's name as written in code ("GAME_OVER"); "UNKNOWN" for a number outside the enumeration.
std::string_view ToString(CoreMessage message);

/// The value named exactly `name` (case-sensitive); nothing for any other text.
std::optional<CoreMessage> TryParseCoreMessage(std::string_view name);
