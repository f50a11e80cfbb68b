/*
 * Carries out the operator's commands on a store from the command line and answers with a process
 * exit status. RunServerCommand picks the command and has the words parsed; then either a SQLite
 * file is copied and checked under a temporary name before it is renamed into place, or an account
 * is looked up, changed and audited in one transaction. Arguments are checked before an account
 * store is opened, so a mistyped admin command changes nothing. Results meant for programs go to
 * standard output as JSON, messages and audit lines to standard error.
 */
#include "gameserver/ServerCommands.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

#include "gameserver/AccountStore.h"
#include "gameserver/Catalogue.h"
#include "gameserver/HeartRules.h"
#include "gameserver/LeaderboardStore.h"
#include "gameserver/Migrations.h"
#include "gameserver/OpenDatabase.h"
#include "gameserver/RaceRecordStore.h"
#include "gameserver/ServerClock.h"
#include "gameserver/SessionStore.h"

namespace gameserver {
namespace {

using nlohmann::json;

/// A command's words: `--db`, `--id`, `--name`, `--reason`, `--yes`, and the rest in order.
struct CommandLine {
  // Relative to the working directory. A PostgreSQL URL may stand here too; the commands tell the
  // two apart with IsPostgresUrl.
  std::string db = "yorla.db";
  // Keyed by the option with its dashes, such as "--id". The store is kept in `db` instead, so an
  // empty map means that no account and no reason were given.
  std::map<std::string, std::string> flags;
  // The command itself is not among them: for "admin grant pearl 100" these are grant, pearl and
  // 100.
  std::vector<std::string> words;
  bool yes = false;
};

// Returns the status so that callers can print and leave in one statement: 2 by default, for wrong
// use, and 1 passed in where the work itself fails.
int Fail(const std::string& why, int status = 2) {
  std::fprintf(stderr, "yorla-server: %s\n", why.c_str());
  return status;
}

// Starts at 1 because args[0] is the command. An option given twice keeps its last value. Only a
// double dash marks an option, so the -5 in "grant pearl -5" stays a word and reaches Grant as an
// amount.
std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string* error) {
  CommandLine cl;
  static const std::set<std::string> valued = {"--db", "--id", "--name", "--reason"};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--yes") {
      cl.yes = true;
    } else if (valued.count(a)) {
      // Refusing an empty value here means that later code finds at least one character in each
      // flag it reads. The value itself is not examined: "--reason --yes" takes "--yes" as the
      // reason.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = a + " needs a value";
        return std::nullopt;
      }
      (a == "--db" ? cl.db : cl.flags[a]) = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      *error = "unknown option \"" + a + "\" (see yorla-server admin --help)";
      return std::nullopt;
    } else {
      cl.words.push_back(a);
    }
  }
  return cl;
}

/// Who runs the command, for the audit: the user sudo was run by, else the process's own user.
std::string Operator() {
  // Under sudo the process's user would be root for everyone, so the name sudo leaves in the
  // environment says more. An empty one counts as absent.
  if (const char* sudo = std::getenv("SUDO_USER"); sudo && *sudo) return sudo;
  if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_name;
  return "uid " + std::to_string(::getuid());
}

/// RFC 3339, UTC, to the millisecond.
std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder within the second: 1700000000123 ms since the epoch gives 123, printed as
  // ".123".
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
  return text;
}

// On one line, with invalid UTF-8 replaced; by default the library throws on such bytes, and one
// odd name or record would then stop the whole answer.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// --- backup --------------------------------------------------------------------------------------------------

int Backup(const CommandLine& cl) {
  if (cl.words.size() != 1) return Fail("backup needs one target file: yorla-server backup [--db FILE] TARGET");
  if (IsPostgresUrl(cl.db))
    return Fail("a PostgreSQL store is backed up with pg_dump: pg_dump --format=custom --file=TARGET '" +
                RedactUrl(cl.db) + "' (see README.md)");
  const std::filesystem::path target = cl.words[0];
  // The rename at the end would silently replace an existing file, so one is refused before any
  // work.
  if (std::filesystem::exists(target)) return Fail(target.string() + " exists; give a new file");
  if (!std::filesystem::exists(cl.db)) return Fail("no store at " + cl.db);
  // Into a file of the operator's alone, renamed into place only once it is whole.
  const std::filesystem::path partial = target.string() + ".partial";
  // O_EXCL makes the creation fail if the name is taken, even by a symbolic link, so two backups
  // to one target cannot write into the same file. A .partial left by a killed run has to be
  // removed before the next try. Mode 0600 is set at creation, before any player data is in the
  // file.
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Fail("cannot create " + partial.string() + ": " + std::strerror(errno), 1);
  ::close(fd);
  sqlite3* source = nullptr;
  sqlite3* copy = nullptr;
  std::string why;
  // Without SQLITE_OPEN_CREATE a missing store is an error instead of a new empty database. If the
  // source fails, the copy is not opened and stays null, which is how the next line knows whose
  // message to read.
  if (sqlite3_open_v2(cl.db.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(copy ? copy : source);
  } else {
    // SQLite itself waits up to 5 seconds for a lock of the server's before it reports busy.
    sqlite3_busy_timeout(source, 5000);
    // SQLite's online backup: one pass over a consistent snapshot, while the server goes on writing.
    sqlite3_backup* b = sqlite3_backup_init(copy, "main", source, "main");
    if (!b) {
      why = sqlite3_errmsg(copy);
    } else {
      int rc;
      // -1 asks for all remaining pages in one step. Busy and locked are passing states and are
      // tried again after 50 ms; every other code ends the loop, and only SQLITE_DONE means that
      // the copy is complete.
      while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Must come before the copy is queried or closed, since the backup object still holds both
      // connections.
      sqlite3_backup_finish(b);
      if (rc != SQLITE_DONE) why = sqlite3_errstr(rc);
    }
  }
  std::int64_t accounts = -1;
  if (why.empty()) {
    sqlite3_stmt* st = nullptr;
    // The first column of the first row as text, or empty when the statement cannot be prepared or
    // gives no row. Finalizing a null statement does nothing, so the failed case needs no branch
    // of its own.
    const auto one = [&](const char* sql) {
      std::string out;
      if (sqlite3_prepare_v2(copy, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sqlite3_finalize(st);
      return out;
    };
    // SQLite answers with the single row "ok" for a sound file. Since `one` gives an empty text on
    // failure, a check that could not run fails the backup as well.
    const std::string check = one("PRAGMA integrity_check");
    if (check != "ok") why = "the copy fails its integrity check: " + check;
    // Players only: the computer rivals of a game's embedded store are no one's account.
    const std::string n = one("SELECT COUNT(*) FROM accounts WHERE rival = 0");
    accounts = n.empty() ? -1 : std::stoll(n);
  }
  sqlite3_close(copy);
  sqlite3_close(source);
  if (why.empty()) {
    // The data must be on the disk before the new name is: after a power cut the target could
    // otherwise exist with part of its contents missing.
    const int sync = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC);
    if (sync < 0 || ::fsync(sync) != 0) why = std::string("cannot sync the copy: ") + std::strerror(errno);
    if (sync >= 0) ::close(sync);
  }
  std::error_code ec;
  // Both names are in the same folder, so the rename is one atomic step and nobody sees a
  // half-written target.
  if (why.empty()) std::filesystem::rename(partial, target, ec);
  if (!why.empty() || ec) {
    std::filesystem::remove(partial, ec);
    return Fail("backup of " + cl.db + " failed: " + (why.empty() ? ec.message() : why), 1);
  }
  std::fprintf(stderr, "yorla-server: backup of %s written to %s (%lld players, integrity ok)\n", cl.db.c_str(),
               target.c_str(), static_cast<long long>(accounts));
  return 0;
}

// --- admin ---------------------------------------------------------------------------------------------------

std::unique_ptr<Database> OpenForAdmin(const std::string& db) {
  // A mistyped file name ends here, before OpenDatabase gets it. A URL is no path and cannot be
  // tested this way.
  if (!IsPostgresUrl(db) && !std::filesystem::exists(db)) throw std::runtime_error("no store at " + db);
  auto store = OpenDatabase(db, 1, false, false);
  const int version = SchemaVersion(*store), latest = SchemaMigrations().back().version;
  // Refuses an older store as well as a newer one: the statements here are written for exactly the
  // latest schema in SchemaMigrations.
  if (version != latest)
    throw std::runtime_error("the store is at schema version " + std::to_string(version) + ", this program's is " +
                             std::to_string(latest) + " (start this yorla-server once on it, or use its own)");
  return store;
}

json Describe(const Account& a, SqlConnection& c) {
  // ToJson answers text, so it is parsed again to nest as an object; put in directly it would show
  // as one quoted string.
  return {{"id", a.id},
          {"username", a.username},
          {"user_state", json::parse(YorlaAPI::ToJson(a.state))},
          {"user_tier", {{"tier", a.standing.tier}, {"rating", a.standing.rating}}},
          {"best_tier", a.bestTier},
          {"last_race_at", a.lastUseAt},
          {"banned", a.banned},
          {"live_sessions", c.QueryOne("SELECT COUNT(*) FROM sessions WHERE account_id = ?", {a.id})->Int(0)}};
}

/// Applies a grant to the account; what it did, for the audit, or an error.
std::optional<std::string> Grant(Account& a, const std::string& what, const std::string& amountText,
                                 std::string* error) {
  long long amount = 0;
  try {
    std::size_t used = 0;
    amount = std::stoll(amountText, &used);
    // stoll stops at the first character it cannot use: "10x" gives 10 with 2 of 3 characters
    // read. Throwing sends that case to the same message as text without a number or one too large
    // for the type.
    if (used != amountText.size()) throw std::invalid_argument(amountText);
  } catch (const std::exception&) {
    *error = "the amount must be a whole number, not \"" + amountText + "\"";
    return std::nullopt;
  }
  // Changes the field in place and answers the line for the audit. The result is kept from 0 to
  // the ceiling, so the line shows what really changed: 30 pearls and an amount of -100 give -70,
  // stored as 0 and reported as "pearl 30 -> 0".
  const auto held = [&](std::int32_t& field) {
    const long long next = std::clamp<long long>(field + amount, 0, Catalogue::heldCeiling);
    const std::string done = what + " " + std::to_string(field) + " -> " + std::to_string(next);
    // The clamp above keeps the value small enough for the narrower type.
    field = static_cast<std::int32_t>(next);
    return done;
  };
  if (what == "pearl") return held(a.state.pearl);
  if (what == "heart") return held(a.state.heart);
  if (what == "shield") return held(a.state.shield);
  if (what == "booster") return held(a.state.booster);
  if (what == "free_minutes") {
    // Up to 525600 minutes. Unlike the held items, free time cannot be taken away with a negative
    // amount.
    if (amount <= 0 || amount > 60 * 24 * 365) {
      *error = "free_minutes must be from 1 to a year's";
      return std::nullopt;
    }
    // Uses the game's UTC+9 clock, as the account's own times do; UtcNow is only for the audit.
    HeartRules::AddFreePeriod(a, std::chrono::minutes(amount), SystemClock().Now());
    return "free period until " + a.state.heart_free_until;
  }
  *error = "grant gives pearl, heart, shield, booster or free_minutes, not \"" + what + "\"";
  return std::nullopt;
}

/// `admin races`: how many records each verdict has, and the claims the replays refused (and the records they could
/// not judge), newest first, as JSON on standard output.
int AdminRaces(const CommandLine& cl) {
  // --db is not in `flags`, so it is still allowed here, while --id, --name and --reason are
  // refused.
  if (cl.words.size() != 1 || !cl.flags.empty()) return Fail("races takes no more words nor an account");
  std::unique_ptr<Database> db;
  try {
    db = OpenForAdmin(cl.db);
  } catch (const std::exception& e) {
    return Fail(e.what(), 1);
  }
  // Both members exist from the start, so a store without records still prints an object and an
  // array.
  json out = {{"counts", json::object()}, {"refused", json::array()}};
  try {
    const RaceRecordStore records;
    db->Read([&](SqlConnection& c) {
      for (const auto& [verdict, count] : records.Counts(c)) out["counts"][verdict] = count;
      // Places are stored from 0 and shown from 1: a claimed 0 prints as 1. A replayed place of -1
      // means there is none and prints as null, not as 0.
      for (const RaceRecordRow& r : records.WithVerdict(c, {"refused", "failed"}, 100))
        out["refused"].push_back({{"record", r.id},
                                  {"account", r.account},
                                  {"received_at", r.receivedAt},
                                  {"game", r.game},
                                  {"verdict", r.verdict},
                                  {"claimed_place", r.claimed + 1},
                                  {"replayed_place", r.place < 0 ? json() : json(r.place + 1)},
                                  {"detail", r.detail},
                                  {"record_text", r.record}});
    });
  } catch (const std::exception& e) {
    return Fail(std::string("admin races failed: ") + e.what(), 1);
  }
  std::printf("%s\n", Dump(out).c_str());
  return 0;
}

int Admin(const CommandLine& cl) {
  static const std::set<std::string> actions = {"show", "grant", "ban", "unban", "delete"};
  // Handled before the account checks below, because it concerns no single account and only reads.
  if (!cl.words.empty() && cl.words[0] == "races") return AdminRaces(cl);
  if (cl.words.empty() || !actions.count(cl.words[0]))
    return Fail("admin needs show, grant, ban, unban, delete or races (see yorla-server admin --help)");
  const std::string action = cl.words[0];
  const auto id = cl.flags.find("--id"), name = cl.flags.find("--name");
  // The two sides are equal when both options are missing or both are given; exactly one must name
  // the account.
  if ((id == cl.flags.end()) == (name == cl.flags.end())) return Fail("name the account with --id N or --name NAME");
  std::int64_t accountId = 0;
  if (id != cl.flags.end()) {
    char* end = nullptr;
    accountId = std::strtoll(id->second.c_str(), &end, 10);
    // Parse refused an empty value, so reaching the end means that the whole text was read: "12x"
    // stops at the x and is refused, as are 0 and negative ids.
    if (*end != '\0' || accountId <= 0) return Fail("--id needs an account id, not \"" + id->second + "\"");
  }
  if (action == "grant" && cl.words.size() != 3) return Fail("grant needs what and how much: grant pearl 100");
  if (action != "grant" && cl.words.size() != 1) return Fail(action + " takes no more words");
  // Checked before the store is opened, so a delete without --yes does not even touch it.
  if (action == "delete" && !cl.yes) return Fail("delete cannot be undone: add --yes");
  const std::string reason = cl.flags.count("--reason") ? cl.flags.at("--reason") : "";

  std::unique_ptr<Database> db;
  try {
    db = OpenForAdmin(cl.db);
  } catch (const std::exception& e) {
    return Fail(e.what(), 1);
  }
  // The shard count comes from the database just opened, since it differs by kind of store;
  // PostgreSQL answers 8.
  const LeaderboardStore board(db->CountShards());
  const AccountStore accounts(board);
  const SessionStore sessions(std::chrono::seconds(0), 1);
  json shown, audit;
  std::string error;
  try {
    // Lookup, change and audit row share one transaction: a failure in any of them undoes them
    // all.
    db->Write([&](SqlConnection& c) {
      // Write may run this function again after a deadlock or a serialisation clash, so an error
      // left by the earlier attempt is cleared first. `shown` and `audit` are assigned afresh, not
      // added to.
      error.clear();
      const auto found =
          name != cl.flags.end() ? accounts.FindByName(c, name->second, true) : accounts.Load(c, accountId, true);
      // Returning from here ends the transaction with nothing changed and no audit row; the
      // message is reported once Write is done.
      if (!found) {
        error = "no such account";
        return;
      }
      // `found` stays as loaded, because Save takes the account both before and after the change.
      Account after = *found;
      std::string detail;
      if (action == "show") {
        shown = Describe(after, c);
      } else if (action == "grant") {
        const auto done = Grant(after, cl.words[1], cl.words[2], &error);
        if (!done) return;
        detail = *done;
      } else if (action == "ban" || action == "unban") {
        after.banned = action == "ban";
        // In the same transaction as the ban, so a banned account is not left with open sessions.
        // Unbanning does not bring them back.
        const std::int64_t closed = after.banned ? sessions.CloseAll(c, after.id) : 0;
        detail = after.banned ? std::to_string(closed) + " sessions closed" : "";
      } else {
        // The name goes into the audit detail, since after the delete the account can no longer be
        // looked up by its id.
        detail = after.username;
        accounts.Delete(c, after);
      }
      // A shown account has not changed, and saving a deleted one would act on a row that is gone.
      if (action != "show" && action != "delete") accounts.Save(c, *found, after);
      if (!reason.empty()) detail += (detail.empty() ? "" : "; ") + std::string("reason: ") + reason;
      // Uses the copy in memory, so the id is still at hand after a delete.
      audit = {
          {"at", UtcNow()}, {"operator", Operator()}, {"action", action}, {"account", after.id}, {"detail", detail}};
      // Reached by "show" too, so looking at an account also leaves a row, and the whole command
      // needs a writing transaction.
      c.Exec("INSERT INTO admin_audit (at, operator, action, account_id, detail) VALUES (?, ?, ?, ?, ?)",
             {audit["at"].get<std::string>(), audit["operator"].get<std::string>(), action, after.id, detail});
    });
  } catch (const std::exception& e) {
    return Fail("admin " + action + " failed: " + e.what(), 1);
  }
  if (!error.empty()) return Fail(error, 1);
  // Printed only after Write has returned, so an attempt that was rolled back leaves no line here.
  std::fprintf(stderr, "yorla-server: audit %s\n", Dump(audit).c_str());
  if (action == "show") std::printf("%s\n", Dump(shown).c_str());
  return 0;
}

}  // namespace

std::string ServerCommandsUsage() {
  return "usage: yorla-server backup [--db FILE] TARGET\n"
         "         an online copy of a SQLite store into a new file TARGET, safe while the server runs\n"
         "         (PostgreSQL: pg_dump, see README.md)\n"
         "       yorla-server admin [--db FILE|URL] ACTION (--id N | --name NAME) [--reason TEXT]\n"
         "         show                    the account as JSON\n"
         "         grant WHAT AMOUNT       pearl, heart, shield or booster by AMOUNT (negative takes away; kept\n"
         "                                 from 0 to 999), or free_minutes AMOUNT of free races\n"
         "         ban | unban             a banned account cannot sign in; its sessions are closed and it\n"
         "                                 leaves the leaderboard\n"
         "         delete --yes            the account and everything kept of it\n"
         "         Each writes a line to the store's audit (admin_audit) and to standard error.\n"
         "       yorla-server admin [--db FILE|URL] races\n"
         "         the race records per verdict, and the claims their replays refused (newest 100), as JSON\n";
}

int RunServerCommand(const std::vector<std::string>& args) {
  // -1 is no exit status of these commands: it tells the caller that the words are not for this
  // function, and nothing has been done.
  if (args.empty() || (args[0] != "backup" && args[0] != "admin")) return -1;
  // Help counts only directly after the command. Further along, "--help" reaches Parse and is
  // refused as an unknown option.
  if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
    std::fputs(ServerCommandsUsage().c_str(), stdout);
    return 0;
  }
  std::string error;
  const auto cl = Parse(args, &error);
  if (!cl) return Fail(error);
  return args[0] == "backup" ? Backup(*cl) : Admin(*cl);
}

}  // namespace gameserver
