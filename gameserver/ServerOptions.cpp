#include "gameserver/ServerOptions.h"

#include <charconv>
#include <functional>
#include <map>

namespace gameserver {

std::string ServerUsage() {
  return "usage: yorla-server [options]\n"
         "  --host ADDR            address to listen on (default 127.0.0.1)\n"
         "  --port N               port to listen on, 0 for any free one (default 8080)\n"
         "  --db FILE|URL          SQLite file (default yorla.db) or postgresql://user@host/dbname\n"
         "  --sqlite-sync full     fsync at every commit (survives a power cut); default: at checkpoints\n"
         "  --threads N            request threads, one per open connection (default 64)\n"
         "  --db-connections N     store connections (default 16)\n"
         "  --catalogue FILE       shop entries as JSON (default: the built-in shop)\n"
         "  --access-log FILE      one JSON line per request; - for standard output (default), none to turn off\n"
         "  --rate-per-address R   requests a second from one address, 0 for no limit (default 50, bursts 100)\n"
         "  --rate-per-account R   requests a second of one account, 0 for no limit (default 20, bursts 40)\n"
         "  --max-body BYTES       largest request body (default 4096)\n"
         "  --session-days N       how long a sign-in lasts (default 30)\n"
         "  --sessions-per-account N  live sign-ins an account keeps, the oldest closed first (default 10)\n"
         "  --clock-skew SECONDS   how far a device clock may be off, either way (default 120)\n"
         "  --offline-window HOURS how old a race start may be when it is uploaded (default 168)\n"
         "  --shortest-race SECONDS  least time between two race starts of one account (default 20)\n"
         "  --keep-alive SECONDS   how long an idle connection is kept open (default 5)\n"
         "  --secure-cookie        mark the session cookie Secure (behind an HTTPS proxy)\n";
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string* error, bool* help) {
  ServerOptions o;
  if (help) *help = false;
  const auto fail = [&](std::string why) -> std::optional<ServerOptions> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  const auto number = [](const std::string& text, double min, double max) -> std::optional<double> {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
    return v;
  };
  struct Numeric {
    double min, max;
    bool whole;
    std::function<void(double)> set;
  };
  const std::map<std::string, Numeric> numeric = {
      {"--port", {0, 65535, true, [&](double v) { o.port = static_cast<int>(v); }}},
      {"--threads", {1, 4096, true, [&](double v) { o.threads = static_cast<int>(v); }}},
      {"--db-connections", {1, 1024, true, [&](double v) { o.dbConnections = static_cast<int>(v); }}},
      {"--rate-per-address", {0, 1e9, false, [&](double v) { o.ratePerAddress = v, o.burstPerAddress = 2 * v; }}},
      {"--rate-per-account", {0, 1e9, false, [&](double v) { o.ratePerAccount = v, o.burstPerAccount = 2 * v; }}},
      {"--max-body", {64, 1 << 20, true, [&](double v) { o.maxBody = static_cast<std::size_t>(v); }}},
      {"--session-days", {1, 3650, true, [&](double v) { o.sessionDays = static_cast<int>(v); }}},
      {"--sessions-per-account", {1, 1000, true, [&](double v) { o.sessionsPerAccount = static_cast<int>(v); }}},
      {"--clock-skew", {0, 86400, true, [&](double v) { o.clockSkewSeconds = static_cast<int>(v); }}},
      {"--offline-window", {1, 24 * 365, true, [&](double v) { o.offlineWindowHours = static_cast<int>(v); }}},
      {"--shortest-race", {0, 3600, true, [&](double v) { o.shortestRaceSeconds = static_cast<int>(v); }}},
      {"--keep-alive", {1, 600, true, [&](double v) { o.keepAliveSeconds = static_cast<int>(v); }}},
  };
  const std::map<std::string, std::string*> texts = {
      {"--host", &o.host}, {"--db", &o.db}, {"--catalogue", &o.catalogue}, {"--access-log", &o.accessLog}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      if (help) *help = true;
      return fail("");
    }
    if (flag == "--secure-cookie") {
      o.secureCookie = true;
      continue;
    }
    const bool known = numeric.count(flag) || texts.count(flag) || flag == "--sqlite-sync";
    if (!known) return fail("unknown option \"" + flag + "\" (see --help)");
    if (i + 1 >= args.size()) return fail(flag + " needs a value");
    const std::string& value = args[++i];
    if (auto t = texts.find(flag); t != texts.end()) {
      if (value.empty()) return fail(flag + " needs a value");
      *t->second = value;
    } else if (flag == "--sqlite-sync") {
      if (value != "full" && value != "normal") return fail("--sqlite-sync is full or normal, not \"" + value + "\"");
      o.sqliteFullSync = value == "full";
    } else {
      const Numeric& n = numeric.at(flag);
      const auto v = number(value, n.min, n.max);
      if (!v || (n.whole && *v != static_cast<double>(static_cast<long long>(*v))))
        return fail(flag + " needs a " + (n.whole ? "whole number" : "number") + " from " +
                    std::to_string(static_cast<long long>(n.min)) + " to " +
                    std::to_string(static_cast<long long>(n.max)) + ", not \"" + value + "\"");
      n.set(*v);
    }
  }
  if (o.accessLog == "none") o.accessLog.clear();
  return o;
}

}  // namespace gameserver
