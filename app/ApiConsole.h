#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace YorlaAPI {

struct ApiConsoleOptions {
  /// The game server's base URL; empty keeps the built-in one.
  std::string apiHost;
  /// Ask the offline pseudo server instead of the HTTP client.
  bool pseudo = false;
  /// Where the preference store (the device copy of the account and the request log), the cookies and the
  /// credentials live; empty means the default data directory.
  std::string prefsDir;
  /// The test account's id token for login-test-user; empty keeps the client's setting. Never logged or printed.
  std::string testUserIdToken;
  /// Real seconds to wait for the answer.
  double timeoutSeconds = 30;
  /// Where the answer line and the error messages go (null: standard output and standard error).
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  /// Where a token given as "-" is read from (null: standard input).
  std::istream* in = nullptr;
};

/// `yorla api OPERATION [ARGS]`: runs one operation of the configured network manager in a small engine of its own
/// (frames paced to real time, no window) and prints one line of JSON, {"success": true, "result": {...}} (the
/// answer record, or null for none). Returns 0 on success, 1 on failure or when no answer came in time, 2 for bad
/// arguments or a prefs folder that cannot be trusted (with a one-line message). The device copy, the request log
/// and the cookies persist in the prefs directory between two commands. With --pseudo the console signs in to the
/// pseudo server first, so its rules work on the dummy account.
///
/// Operations: login-by-id-token NAME TOKEN (TOKEN "-" reads it from standard input, so it never shows in the
/// process list), login-test-user, use-heart, acquire-heart, heart-free-expired,
/// change-name NAME, update-tier TIER RATING RANKING WATCHED(0/1), get-user-info, get-leaderboard,
/// claim-tier-reward TIER, refill-heart-by-ad, get-shop-items, purchase-item ID, use-item SHIELD BOOSTER
/// (true/false), claim-tutorial-reward, flush-log (HTTP only: uploads the request log; a success when nothing is left
/// waiting) and show-log (prints it).
///
/// Installs its own platform services (SQLite preferences, curl web requests, the game's credential store: the
/// keyring when one answers, else a file) and leaves the test ones installed when it returns, so the store is closed.
int RunApiConsole(const std::vector<std::string>& args, const ApiConsoleOptions& options);

}  // namespace YorlaAPI
