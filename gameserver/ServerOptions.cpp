/*
 * Builds one ServerOptions from four layers, each overwriting the one before: the struct's
 * defaults, a config file, environment variables and the command line. ParseServerOptions first
 * finds the config file's name in the environment and arguments, then feeds each layer in turn to
 * one Settings object. Settings maps a name to a field, checks the value and returns an error
 * line, or an empty string on success. From must be called before the Set calls of a source, since
 * it supplies the error prefix and tells list settings when to start over. The first error ends
 * the parse, so a caller gets complete options or none.
 */
#include "gameserver/ServerOptions.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <functional>
#include <map>

#include "gameserver/OpenDatabase.h"
#include "gameserver/ServerLog.h"
#include "gameserver/TrustedProxies.h"

namespace gameserver {

// The defaults here are typed by hand and repeat the initializers in ServerOptions, so a changed
// default must be changed in both places. A new setting also needs an entry in Settings, or Known
// refuses its name.
std::string ServerUsage() {
  return "usage: yorla-server [options]        (yorla-server --version prints the version)\n"
         "  --config FILE              settings as \"name = value\" lines, names as below without \"--\"\n"
         "  --host ADDR                address to listen on (default 127.0.0.1)\n"
         "  --port N                   port to listen on, 0 for any free one (default 8080)\n"
         "  --db FILE|URL              SQLite file (default yorla.db) or postgresql://user@host/dbname\n"
         "  --sqlite-sync full         fsync at every commit (survives a power cut); default: at checkpoints\n"
         "  --threads N                HTTP event threads, which also run the requests (default 16)\n"
         "  --db-connections N         store connections (default 16)\n"
         "  --catalogue FILE           shop entries as JSON (default: the built-in shop)\n"
         "  --access-log FILE          one JSON line per request; - for standard output (default), none to turn off\n"
         "  --log-level LEVEL          debug, info (default), warning or error: the server's own lines\n"
         "  --rate-per-address R       requests a second from one address, 0 for no limit (default 50, bursts 100)\n"
         "  --rate-per-account R       requests a second of one account, 0 for no limit (default 20, bursts 40)\n"
         "  --max-body BYTES           largest request body (default 4096)\n"
         "  --max-headers N            most headers in a request (default 64)\n"
         "  --max-header-bytes BYTES   largest request line and headers together (default 16384)\n"
         "  --session-days N           how long a sign-in lasts (default 30)\n"
         "  --sessions-per-account N   live sign-ins an account keeps, the oldest closed first (default 10)\n"
         "  --clock-skew SECONDS       how far a device clock may be off, either way (default 120)\n"
         "  --offline-window HOURS     how old a race start may be when it is uploaded (default 168)\n"
         "  --shortest-race SECONDS    least time between two race starts of one account (default 20)\n"
         "  --keep-alive SECONDS       how long a connection may stay silent (default 5)\n"
         "  --request-timeout SECONDS  how long a request may take to arrive whole (default 10)\n"
         "  --connections-per-address N  open connections from one address, 0 for no cap (default 64)\n"
         "  --max-connections N        open connections in all (default 10000)\n"
         "  --trusted-proxy CIDR,...   proxies whose X-Forwarded-For names the client (repeatable)\n"
         "  --metrics [HOST]:PORT      serve Prometheus metrics at /metrics there (default: off)\n"
         "  --secure-cookie            mark the session cookie Secure (behind an HTTPS proxy)\n"
         "  --verify-races MODE        off, log or enforce (default): whether a race's replay decides its place\n"
         "  --verifier PATH            the game binary that replays races (default: yorla beside yorla-server)\n"
         "  --verify-workers N         replays running at once, a process each (default 2)\n"
         "  --verify-queue N           records waiting for a replay; past it they are not verified (default 256)\n"
         "Every setting may also come from the environment: YORLA_SERVER_ and the name in capitals, \"-\" as \"_\"\n"
         "(YORLA_SERVER_DB, YORLA_SERVER_TRUSTED_PROXY). The command line wins over the environment, which wins\n"
         "over the config file (YORLA_SERVER_CONFIG names one too).\n";
}

namespace {

// Stripped from a variable's name to get the setting and put back to name the variable in errors.
// It must stay in capitals and underscores, because the rebuilt name goes through the same case
// and dash conversion.
constexpr const char* envPrefix = "YORLA_SERVER_";

std::string Trim(std::string s) {
  // The "\r" lets files with Windows line endings work, since getline leaves it on the line. A
  // blank string has no first kept character, which is why that case returns empty before any
  // lengths are computed.
  const auto first = s.find_first_not_of(" \t\r");
  const auto last = s.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Parses with from_chars, which ignores the locale and accepts neither leading spaces nor a "+".
// Both bounds are inclusive.
std::optional<double> Number(const std::string& text, double min, double max, bool whole) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end check refuses trailing text, so "8080x" fails although 8080 was read from it.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v < min || v > max) return std::nullopt;
  // Compares the value with its integer part: 2.5 differs from 2 and fails, while "8e3" is 8000
  // and passes.
  if (whole && v != static_cast<double>(static_cast<long long>(v))) return std::nullopt;
  return v;
}

/// "HOST:PORT", "[V6]:PORT" or ":PORT" (loopback).
bool SplitAddress(const std::string& text, std::string* host, int* port) {
  // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:9090"
  // splits into "[::1]" and 9090, and the brackets are then removed. The outputs are written only
  // after the port has parsed, so a failure leaves them as they were.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  const auto p = Number(text.substr(colon + 1), 0, 65535, true);
  if (!p) return false;
  *host = h.empty() ? "127.0.0.1" : h;
  *port = static_cast<int>(*p);
  return true;
}

/// Applies settings by name to one ServerOptions; each source of settings in turn.
class Settings {
 public:
  // The setters capture this object and the text table points into the caller's options, so a
  // Settings must not be copied or moved and the options must outlive it.
  explicit Settings(ServerOptions& o) : o_(o) {
    const auto count = [](double min, double max, auto set) { return Numeric{min, max, true, set}; };
    // The ranges keep the narrowing casts in the setters exact, so a wider range needs a look at
    // its field's type. Each rate also sets its burst to twice its value: a rate of 50 allows
    // bursts of 100, and 0 sets both to 0.
    numeric_ = {
        {"port", count(0, 65535, [this](double v) { o_.port = static_cast<int>(v); })},
        {"threads", count(1, 1024, [this](double v) { o_.threads = static_cast<int>(v); })},
        {"db-connections", count(1, 1024, [this](double v) { o_.dbConnections = static_cast<int>(v); })},
        {"rate-per-address", {0, 1e9, false, [this](double v) { o_.ratePerAddress = v, o_.burstPerAddress = 2 * v; }}},
        {"rate-per-account", {0, 1e9, false, [this](double v) { o_.ratePerAccount = v, o_.burstPerAccount = 2 * v; }}},
        {"max-body", count(64, 1 << 20, [this](double v) { o_.maxBody = static_cast<std::size_t>(v); })},
        {"max-headers", count(8, 1000, [this](double v) { o_.maxHeaders = static_cast<int>(v); })},
        {"max-header-bytes",
         count(1024, 1 << 20, [this](double v) { o_.maxHeaderBytes = static_cast<std::size_t>(v); })},
        {"session-days", count(1, 3650, [this](double v) { o_.sessionDays = static_cast<int>(v); })},
        {"sessions-per-account", count(1, 1000, [this](double v) { o_.sessionsPerAccount = static_cast<int>(v); })},
        {"clock-skew", count(0, 86400, [this](double v) { o_.clockSkewSeconds = static_cast<int>(v); })},
        {"offline-window", count(1, 24 * 365, [this](double v) { o_.offlineWindowHours = static_cast<int>(v); })},
        {"shortest-race", count(0, 3600, [this](double v) { o_.shortestRaceSeconds = static_cast<int>(v); })},
        {"keep-alive", count(1, 600, [this](double v) { o_.keepAliveSeconds = static_cast<int>(v); })},
        {"request-timeout", count(1, 600, [this](double v) { o_.requestTimeoutSeconds = static_cast<int>(v); })},
        {"connections-per-address",
         count(0, 1000000, [this](double v) { o_.connectionsPerAddress = static_cast<int>(v); })},
        {"max-connections", count(16, 1000000, [this](double v) { o_.maxConnections = static_cast<int>(v); })},
        {"verify-workers", count(1, 256, [this](double v) { o_.verifyWorkers = static_cast<int>(v); })},
        {"verify-queue", count(1, 1000000, [this](double v) { o_.verifyQueue = static_cast<int>(v); })},
    };
    // Free-text settings, for which Set checks only that the value isn't empty. The pointers go
    // straight to the fields, so Set needs no branch for each name.
    texts_ = {{"host", &o_.host},
              {"db", &o_.db},
              {"catalogue", &o_.catalogue},
              {"access-log", &o_.accessLog},
              {"verifier", &o_.verifier}};
  }

  /// The source that settings come from next; a list setting given by a later source replaces the earlier list.
  void From(std::string where) {
    where_ = std::move(where);
    // A new number marks a new source even when the prefix text is the same; the trusted-proxy
    // branch compares these numbers.
    ++source_;
  }

  // Callers must ask this before Set. A name listed here needs a table entry or its own branch in
  // Set, otherwise the final lookup there throws. "config" is absent on purpose of the flow:
  // ParseServerOptions handles it itself, and a config file that names another is refused.
  bool Known(const std::string& name) const {
    return numeric_.count(name) || texts_.count(name) || name == "sqlite-sync" || name == "log-level" ||
           name == "verify-races" || name == "trusted-proxy" || name == "metrics" || IsSwitch(name);
  }
  // Switches take no value on the command line but do need one in a file or variable, so only
  // those sources can turn one off.
  static bool IsSwitch(const std::string& name) { return name == "secure-cookie"; }

  /// Sets `name` (known) to `value`; an error line, or "".
  std::string Set(const std::string& name, const std::string& value) {
    const std::string flag = "--" + name;
    if (auto t = texts_.find(name); t != texts_.end()) {
      if (value.empty()) return Where() + flag + " needs a value";
      *t->second = value;
    } else if (name == "sqlite-sync") {
      if (value != "full" && value != "normal")
        return Where() + "--sqlite-sync is full or normal, not \"" + value + "\"";
      o_.sqliteFullSync = value == "full";
    } else if (name == "verify-races") {
      if (value != "off" && value != "log" && value != "enforce")
        return Where() + "--verify-races is off, log or enforce, not \"" + value + "\"";
      o_.verifyRaces = value;
    } else if (name == "log-level") {
      // The level is checked here but kept as text; ParseLevel accepts the same spellings when it
      // is converted later.
      if (!ServerLog::ParseLevel(value))
        return Where() + "--log-level is debug, info, warning or error, not \"" + value + "\"";
      o_.logLevel = value;
    } else if (name == "secure-cookie") {
      if (value == "true" || value == "yes" || value == "1") {
        o_.secureCookie = true;
      } else if (value == "false" || value == "no" || value == "0") {
        o_.secureCookie = false;
      } else {
        return Where() + flag + " is true or false, not \"" + value + "\"";
      }
    } else if (name == "metrics") {
      if (!SplitAddress(value, &o_.metricsHost, &o_.metricsPort))
        return Where() + "--metrics needs HOST:PORT (or :PORT for loopback), not \"" + value + "\"";
    } else if (name == "trusted-proxy") {
      // The first list of a new source discards what earlier sources gave, while repeats within
      // one source add up. Two --trusted-proxy flags on the command line therefore keep both
      // networks and drop those from the environment.
      if (proxiesFrom_ != source_) o_.trustedProxies.clear();
      proxiesFrom_ = source_;
      std::vector<std::string> networks;
      for (std::size_t at = 0; at <= value.size();) {
        std::size_t end = value.find_first_of(", ", at);
        if (end == std::string::npos) end = value.size();
        if (end > at) networks.push_back(value.substr(at, end - at));
        at = end + 1;
      }
      std::string why;
      if (networks.empty() || !TrustedProxies::Parse(networks, &why))
        return Where() + "--trusted-proxy: " + (networks.empty() ? "needs a network" : why);
      o_.trustedProxies.insert(o_.trustedProxies.end(), networks.begin(), networks.end());
    } else {
      // Every name with its own branch is gone by now, so a known name must be in the numeric
      // table.
      const Numeric& n = numeric_.at(name);
      const auto v = Number(value, n.min, n.max, n.whole);
      if (!v)
        return Where() + flag + " needs a " + (n.whole ? "whole number" : "number") + " from " +
               std::to_string(static_cast<long long>(n.min)) + " to " + std::to_string(static_cast<long long>(n.max)) +
               ", not \"" + value + "\"";
      n.set(*v);
    }
    return {};
  }

 private:
  // One numeric setting: its inclusive range, whether fractions are refused, and the setter that
  // stores the checked value.
  struct Numeric {
    double min, max;
    bool whole;
    std::function<void(double)> set;
  };
  // Empty for the command line, where the flag itself tells the user where to look; otherwise a
  // file and line or a variable's name.
  std::string Where() const { return where_.empty() ? std::string() : where_ + ": "; }

  ServerOptions& o_;
  std::map<std::string, Numeric> numeric_;
  std::map<std::string, std::string*> texts_;
  std::string where_;
  int source_ = 0;
  // Starts at a number no source has, so the first list given always replaces the default one.
  int proxiesFrom_ = -1;
};

/// "name = value" lines; "#" starts a comment line.
std::string ReadConfigFile(const std::string& file, Settings& settings, ServerOptions& o) {
  std::ifstream in(file);
  if (!in) return "cannot read the config file " + file;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    const std::string where = file + ":" + std::to_string(n);
    // Only the first "=" separates, so a value such as a database URL with parameters may contain
    // more of them.
    const auto eq = text.find('=');
    const std::string name = Trim(text.substr(0, eq));
    if (eq == std::string::npos || !settings.Known(name))
      return where + ": expected \"name = value\" with a setting's name, not \"" + text + "\"";
    // Makes an error point at its line, as in "server.conf:3: --port needs a whole number from 0
    // to 65535".
    settings.From(where);
    if (std::string why = settings.Set(name, Trim(text.substr(eq + 1))); !why.empty()) return why;
  }
  struct stat st {};
  // Runs before the environment and command line are applied, so the URL tested is the file's own
  // or the default. A URL that redaction changes is taken to hold a password. The mask 077 covers
  // the group's and others' permissions: mode 0640 leaves 040 and warns, 0600 leaves 0 and
  // doesn't.
  if (RedactUrl(o.db) != o.db && ::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
    ServerLog::Warning("the config file " + file +
                       " holds the store's password and others may read it: chmod 600 it, "
                       "or keep the password in ~/.pgpass");
  return {};
}

}  // namespace

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string* error, bool* help,
                                                const std::vector<std::string>& environment) {
  ServerOptions o;
  Settings settings(o);
  if (help) *help = false;
  // Lets each error return in one statement, and copes with a caller that passes no error pointer.
  const auto fail = [&](std::string why) -> std::optional<ServerOptions> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };

  // Collected first and applied later, because the config file must go in before these values and
  // its name may itself come from a variable.
  std::map<std::string, std::string> fromEnvironment;  // setting name -> value
  std::string config;
  for (const std::string& entry : environment) {
    if (entry.rfind(envPrefix, 0) != 0) continue;
    const auto eq = entry.find('=');
    if (eq == std::string::npos) continue;
    std::string name =
        entry.substr(std::char_traits<char>::length(envPrefix), eq - std::char_traits<char>::length(envPrefix));
    // Turns TRUSTED_PROXY into trusted-proxy. The unsigned char cast is needed because tolower is
    // undefined for negative values.
    for (char& c : name) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An unknown variable only gets a warning, while an unknown name in the file or on the command
    // line is an error.
    if (name == "config")
      config = entry.substr(eq + 1);
    else if (settings.Known(name))
      fromEnvironment[name] = entry.substr(eq + 1);
    else
      ServerLog::Warning("ignoring " + entry.substr(0, eq) + ": no such setting (see --help)");
  }
  // Looks ahead for --config so that the file is read before any flag is applied, wherever the
  // flag stands; the last one wins. A trailing --config without a file name is left for the main
  // loop to report.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--config") config = args[i + 1];

  if (!config.empty())
    if (std::string why = ReadConfigFile(config, settings, o); !why.empty()) return fail(why);
  for (const auto& [name, value] : fromEnvironment) {
    std::string variable = envPrefix + name;
    // Rebuilds the variable's name, so db is reported as YORLA_SERVER_DB, the form the user set.
    for (char& c : variable) c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    settings.From(variable);
    if (std::string why = settings.Set(name, value); !why.empty()) return fail(why);
  }

  // Called once for the whole command line, which makes all its flags one source.
  settings.From("");
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      if (help) *help = true;
      // An empty error together with the help flag tells the caller that this is no failure.
      return fail("");
    }
    // An argument without "--" becomes an empty name, which Known refuses, so stray words are
    // reported as unknown options.
    const std::string name = flag.rfind("--", 0) == 0 ? flag.substr(2) : std::string();
    if (Settings::IsSwitch(name)) {
      // The result can be dropped, as "true" is a value every switch accepts.
      settings.Set(name, "true");
      continue;
    }
    if (name != "config" && !settings.Known(name)) return fail("unknown option \"" + flag + "\" (see --help)");
    if (i + 1 >= args.size()) return fail(flag + " needs a value");
    const std::string& value = args[++i];
    // Already handled by the look-ahead; here its value is only stepped over.
    if (name == "config") continue;
    if (std::string why = settings.Set(name, value); !why.empty()) return fail(why);
  }
  // Checked only after all sources are in, because the two values may come from different ones.
  // Equal values pass.
  if (o.keepAliveSeconds > o.requestTimeoutSeconds)
    return fail("--keep-alive (" + std::to_string(o.keepAliveSeconds) + ") may not exceed --request-timeout (" +
                std::to_string(o.requestTimeoutSeconds) + "): a request's whole time includes its silences");
  // Readers of the options see an empty path for no access log. Set refuses an empty value, so
  // "none" is the way to ask for it.
  if (o.accessLog == "none") o.accessLog.clear();
  return o;
}

}  // namespace gameserver
