/*
 * Draws one leaderboard record into a row. Rows are reused for other records, so each call sets
 * the texts, the background and the ink anew.
 */
#include "game/leaderboard/Top100Record.h"

#include <string>

#include "engine/object/Reflect.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/leaderboard/LeaderboardShow.h"

YORLA_TYPE(Top100Record, engine::Component, top100Set, aPIModel, rank, userName, rating, myImage);

void Top100Record::ReflectRecord(const YorlaAPI::LeaderboardRecord& record) {
  const std::string name = record.user ? record.user->username : "";
  // 9999 still prints as it is; 10000 and beyond share one text.
  if (rank) rank->text = record.rank >= 10000 ? "+9999" : std::to_string(record.rank);
  if (userName) userName->text = name;
  if (rating) rating->text = std::to_string(record.rating);

  const bool me = aPIModel && aPIModel->userName && name == aPIModel->userName->Value();
  // The player's own mark comes first: a player at rank 1 gets "me", not "top1".
  const char* tag = me                 ? "me"
                    : record.rank == 1 ? "top1"
                    : record.rank == 2 ? "top2"
                    : record.rank == 3 ? "top3"
                                       : "record";
  if (top100Set) leaderboard::ShowSprite(myImage.get(), top100Set->GetSprite(tag));
  const engine::Color ink = me ? engine::Color{1, 1, 1, 1} : engine::Color{0, 0, 0, 1};
  for (engine::Text* t : {rank.get(), userName.get(), rating.get()})
    if (t) t->color = ink;
}
