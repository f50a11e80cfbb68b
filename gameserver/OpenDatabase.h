#pragma once
#include <memory>
#include <string>

#include "gameserver/Sql.h"

namespace gameserver {

/// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is the path of a SQLite file.
bool IsPostgresUrl(const std::string& db);

/// Opens the store named by `db` (see IsPostgresUrl). Throws SqlError when it cannot be reached. `owner`: the
/// server's own opening, which holds a SQLite file against a second server (tools open it beside the server).
std::unique_ptr<Database> OpenDatabase(const std::string& db, std::size_t connections, bool sqliteFullSync,
                                       bool owner = true);

/// The URL with any password replaced by "***", fit for a log line.
std::string RedactUrl(const std::string& db);

}  // namespace gameserver
