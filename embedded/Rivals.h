#pragma once
#include "game/rules/TimeText.h"
#include "gameserver/Sql.h"

namespace embedded {

/// How many computer rivals the embedded store holds.
int RivalCount();

/// Gives the embedded store its field of computer rivals, once: accounts spread over the ladder from WOOD to
/// CHAMPION, flagged `rival` in the store, so the ranking page of a game played alone is not empty and shows tiers to
/// aim at. They never race or move, and cannot sign in (their token hash is no digest any token has). Does nothing
/// when the store has rivals already. Returns how many it added.
int SeedRivals(gameserver::Database& db, YorlaAPI::DateTime now);

}  // namespace embedded
