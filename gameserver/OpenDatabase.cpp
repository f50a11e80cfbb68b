/*
 * Picks the back end from the prefix of the store's name and masks passwords in that name for
 * logging; sqliteFullSync and owner reach only the SQLite side.
 */
#include "gameserver/OpenDatabase.h"

#include "gameserver/PostgresDatabase.h"
#include "gameserver/SqliteDatabase.h"

namespace gameserver {

bool IsPostgresUrl(const std::string& db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> OpenDatabase(const std::string& db, std::size_t connections, bool sqliteFullSync,
                                       bool owner) {
  if (IsPostgresUrl(db)) return std::make_unique<PostgresDatabase>(db, connections);
  return std::make_unique<SqliteDatabase>(db, connections, sqliteFullSync, owner);
}

std::string RedactUrl(const std::string& db) {
  if (!IsPostgresUrl(db)) return db;
  const auto scheme = db.find("://") + 3;
  const auto at = db.find('@', scheme);
  std::string out = db;
  if (at != std::string::npos) {
    const auto colon = db.find(':', scheme);
    // Only a colon before the '@' starts a password: after the scheme, u:pw@h becomes u:***@h,
    // while in u@h:5432 the colon marks the port and stays.
    if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
  }
  const auto password = out.find("password=");
  if (password != std::string::npos) {
    const auto end = out.find('&', password);
    // 9 is the length of "password="; the value runs to the next '&' or the end of the text.
    out.replace(password + 9, (end == std::string::npos ? out.size() : end) - password - 9, "***");
  }
  return out;
}

}  // namespace gameserver
