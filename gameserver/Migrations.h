#pragma once
#include <string>
#include <vector>

#include "gameserver/Sql.h"

namespace gameserver {

/// One step of the schema. Its statements run on both back ends; "{id}" stands for the back end's auto-numbered
/// 64-bit primary key, "{clustered}" after a table's definition keeps its rows in its key's order where the back
/// end offers that (SQLite), and "{shards}" is the store's Database::CountShards.
struct Migration {
  int version;
  std::string description;
  std::vector<std::string> statements;
};

/// The schema's history, oldest first. Steps are only ever appended.
const std::vector<Migration>& SchemaMigrations();

/// Brings the store up to `target` (the latest by default), each step in its own transaction together with its
/// row in schema_migrations, so a step is applied completely or not at all. Returns the versions applied now.
/// A store newer than this program is refused (SqlError) rather than used.
std::vector<int> Migrate(Database& db, int target = -1);

/// The newest applied version, 0 for an empty store.
int SchemaVersion(Database& db);

}  // namespace gameserver
