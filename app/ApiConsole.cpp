/*
 * Runs one server operation from a command line and prints its outcome as one JSON line.
 * RunApiConsole looks the name up in a fixed table, whose entry checks the arguments and binds
 * them into a Runner; a bad command line ends there, before the prefs folder is touched. It then
 * installs the platform services and calls Run, which builds a small engine with both network
 * managers over one shared model, lets the start-up step finish, calls the Runner and steps frames
 * until an answer, an idle network or the deadline. The show-log operation skips the table and the
 * engine.
 */
#include "app/ApiConsole.h"

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "app/WebOptions.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/Scene.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/CurlWebRequests.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PrivateFiles.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "engine/time/Time.h"
#include "game/core/CoreSystem.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/GameConfig.h"
#include "game/network/DownloadAndInitAPIModel.h"
#include "game/network/PlayerPrefsProxy.h"
#include "game/network/PseudoNetworkManager.h"
#include "game/network/RequestLog.h"
#include "game/network/YorlaAPINetworkManager.h"
#include "game/server/ApiConstants.h"

namespace YorlaAPI {
namespace {

using Clock = std::chrono::steady_clock;

/// A bad command line: exit 2 with this message.
struct UsageError {
  std::string message;
};

/// What an operation answered: the flag and the record as JSON text ("null" for none).
struct Answer {
  bool success = false;
  std::string result = "null";
};

// Unit stands for an operation without a record. Its branch is chosen at compile time, so ToJson
// is not instantiated for it. For the other types a null record becomes "null" too, which keeps
// the printed line valid JSON.
template <class T>
std::string ResultText(const std::shared_ptr<T>& record) {
  if constexpr (std::is_same_v<T, Unit>)
    return "null";
  else
    return record ? ToJson(*record) : "null";
}

int ParseInt(const std::string& op, const char* name, const std::string& text) {
  try {
    std::size_t used = 0;
    // Parsed as long long and range-checked afterwards, so 3000000000 is refused instead of being
    // cut down to an int. For "12abc" stoll returns 12 with used = 2 against a size of 5, which is
    // refused as well. Text without a number, or beyond long long, throws and ends in the same
    // message.
    const long long v = std::stoll(text, &used);
    if (used == text.size() && v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
  } catch (const std::exception&) {
  }
  throw UsageError{op + ": " + name + " must be a whole number, not \"" + text + "\""};
}

/// A token read from standard input ("-" on the command line, so it never shows in the process list): its first
/// line, without the line end. Longer than any id token means it is not one.
std::string ReadToken(const std::string& op, std::istream& in) {
  // The loop may take one byte more than this, so a token of exactly 65536 bytes followed by a
  // carriage return still passes: that 65537th byte is dropped before the size check. Any other
  // 65537th byte leaves the token over the limit.
  constexpr std::size_t kMaxToken = 64 * 1024;
  std::string token;
  char c;
  while (token.size() <= kMaxToken && in.get(c) && c != '\n') token.push_back(c);
  if (!token.empty() && token.back() == '\r') token.pop_back();
  if (token.size() > kMaxToken)
    throw UsageError{op + ": the token on standard input is longer than " + std::to_string(kMaxToken) + " bytes"};
  // End of input and a blank first line both arrive here as an empty token.
  if (token.empty()) throw UsageError{op + ": no token on standard input"};
  return token;
}

// Compares the exact spelling, and each caller picks its own pair: update-tier takes 1 or 0,
// use-item takes true or false. "True" or "yes" is an error, not a false.
bool ParseBool(const std::string& op, const char* name, const std::string& text, const char* yes, const char* no) {
  if (text == yes) return true;
  if (text == no) return false;
  throw UsageError{op + ": " + name + " must be " + yes + " or " + no + ", not \"" + text + "\""};
}

/// Runs one operation; `answer` is called once with what came back.
using Runner = std::function<void(AbstractNetworkManager&, PlayerPrefsProxy*, std::function<void(Answer)> answer)>;

// Adapts the untyped answer callback to a manager's typed one, turning the record into text inside
// the callback. T cannot be deduced from the argument, so callers name it, as in
// Reply<User>(answer). The flag and the record are passed on independently: a failure that carries
// a record prints both.
template <class T>
Callback<T> Reply(std::function<void(Answer)> answer) {
  return [answer](bool success, std::shared_ptr<T> r) { answer(Answer{success, ResultText(r)}); };
}

// One row of the operation table. The number of argNames is the number of arguments required, and
// the names also make up the usage message, so they must match the indexes that bind reads.
struct Operation {
  std::vector<const char*> argNames;
  /// Checks the arguments (throwing UsageError) and binds them into the call.
  std::function<Runner(const std::string& op, const std::vector<std::string>& a)> bind;
  bool httpOnly = false;
};

// The table is built on the first call and shared afterwards. Each bind copies or parses its
// arguments into the Runner's captures, so the Runner does not depend on the argument vector. A
// new row needs its names in the order of a[0], a[1] and so on.
const std::map<std::string, Operation>& Operations() {
  static const std::map<std::string, Operation> ops = {
      {"login-by-id-token",
       {{"NAME", "TOKEN"},
        [](const std::string&, const std::vector<std::string>& a) -> Runner {
          return [name = a[0], token = a[1]](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.LoginByIdToken(name, token, Reply<User>(answer));
          };
        }}},
      {"login-test-user",
       {{},
        [](const std::string&, const std::vector<std::string>&) -> Runner {
          return [](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            // This callback has no success flag, so a non-null user is what counts as success.
            m.LoginTestUser([answer](std::shared_ptr<User> u) { answer(Answer{u != nullptr, ResultText(u)}); });
          };
        }}},
      {"use-heart",
       {{},
        [](const std::string&, const std::vector<std::string>&) -> Runner {
          return
              [](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) { m.UseHeart(Reply<UserState>(answer)); };
        }}},
      {"acquire-heart",
       {{},
        [](const std::string&, const std::vector<std::string>&) -> Runner {
          return [](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.AcquireHeart(Reply<UserState>(answer));
          };
        }}},
      {"heart-free-expired",
       {{},
        [](const std::string&, const std::vector<std::string>&) -> Runner {
          return [](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.HeartFreeExpired(Reply<UserState>(answer));
          };
        }}},
      {"change-name",
       {{"NAME"},
        [](const std::string&, const std::vector<std::string>& a) -> Runner {
          return [name = a[0]](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.WaitForResponse().ChangeName(name, Reply<ChangeUsername>(answer));
          };
        }}},
      {"update-tier",
       {{"TIER", "RATING", "RANKING", "WATCHED"},
        [](const std::string& op, const std::vector<std::string>& a) -> Runner {
          // Parsing happens while binding, not in the Runner, so a bad number is reported as a
          // usage error before any service exists. For "3 1200 15 1" the record gets tier 3 and
          // rating 1200, while ranking 15 and watched = true travel beside it.
          auto tier = std::make_shared<UserTier>();
          tier->tier = ParseInt(op, "TIER", a[0]);
          tier->rating = ParseInt(op, "RATING", a[1]);
          const int ranking = ParseInt(op, "RANKING", a[2]);
          const bool watched = ParseBool(op, "WATCHED", a[3], "1", "0");
          return [tier, ranking, watched](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.UpdateTier(tier, ranking, watched, Reply<UserTier>(answer));
          };
        }}},
      {"get-user-info",
       {{},
        [](const std::string&, const std::vector<std::string>&) -> Runner {
          return [](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) { m.GetUserInfo(Reply<User>(answer)); };
        }}},
      {"get-leaderboard",
       {{},
        [](const std::string&, const std::vector<std::string>&) -> Runner {
          return [](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.GetLeaderboard(Reply<Leaderboard>(answer));
          };
        }}},
      {"claim-tier-reward",
       {{"TIER"},
        [](const std::string&, const std::vector<std::string>& a) -> Runner {
          // The tier stays text here, unlike in update-tier: nothing checks it before the manager
          // gets it.
          return [tier = a[0]](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.WaitForResponse().ClaimTierReward(tier, Reply<UserState>(answer));
          };
        }}},
      {"refill-heart-by-ad",
       {{},
        [](const std::string&, const std::vector<std::string>&) -> Runner {
          return [](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.WaitForResponse().RefillHeartByAd(Reply<UserState>(answer));
          };
        }}},
      {"get-shop-items",
       {{},
        [](const std::string&, const std::vector<std::string>&) -> Runner {
          return [](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.GetShopItems(Reply<ShopItemList>(answer));
          };
        }}},
      {"purchase-item",
       {{"ID"},
        [](const std::string& op, const std::vector<std::string>& a) -> Runner {
          const int id = ParseInt(op, "ID", a[0]);
          return [id](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.WaitForResponse().PurchaseItem(id, Reply<UserState>(answer));
          };
        }}},
      {"use-item",
       {{"SHIELD", "BOOSTER"},
        [](const std::string& op, const std::vector<std::string>& a) -> Runner {
          const bool shield = ParseBool(op, "SHIELD", a[0], "true", "false");
          const bool booster = ParseBool(op, "BOOSTER", a[1], "true", "false");
          return [shield, booster](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.UseItem(shield, booster, Reply<Unit>(answer));
          };
        }}},
      {"claim-tutorial-reward",
       {{},
        [](const std::string&, const std::vector<std::string>&) -> Runner {
          return [](AbstractNetworkManager& m, PlayerPrefsProxy*, auto answer) {
            m.ClaimTutorialReward(Reply<Unit>(answer));
          };
        }}},
      {"flush-log",
       {{},
        [](const std::string&, const std::vector<std::string>&) -> Runner {
          return [](AbstractNetworkManager&, PlayerPrefsProxy* proxy, auto answer) {
            // Goes to the proxy instead of the manager, which is why the row is marked httpOnly
            // and refused together with the pseudo server. With total 5, uploaded 4, refused 1 and
            // left 0 the answer is a failure, although nothing is left waiting.
            proxy->FlushLog([answer](const FlushOutcome& o) {
              // A refused entry is kept aside, not delivered: the flush did not do its job.
              answer(Answer{
                  o.reachedServer && o.left == 0 && o.refused == 0,
                  "{\"reached_server\": " + std::string(o.reachedServer ? "true" : "false") +
                      ", \"total\": " + std::to_string(o.total) + ", \"uploaded\": " + std::to_string(o.uploaded) +
                      ", \"refused\": " + std::to_string(o.refused) + ", \"left\": " + std::to_string(o.left) + "}"});
            });
          };
        },
        true}},
  };
  return ops;
}

// The result is inserted as it is, without quoting, so it must already be JSON. A default Answer
// gives {"success": false, "result": null}.
std::string Line(const Answer& a) {
  return std::string("{\"success\": ") + (a.success ? "true" : "false") + ", \"result\": " + a.result + "}";
}

/// The platform services of one console run, in the prefs directory.
void InstallServices(const std::filesystem::path& dir) {
  engine::Platform::SetPrefs(std::make_unique<engine::SqlitePreferenceStore>(dir));
  engine::Platform::SetWeb(std::make_unique<engine::CurlWebRequests>(dir / "cookies.txt", GameWebOptions()));
  // The same credential store as the game: the keyring when one answers.
  engine::Platform::SetCredentials(engine::MakeCredentialStore(dir));
}

/// The entries of the stored request log still to be uploaded, read only (show-log never moves or rewrites anything).
int ShowLog(std::ostream& out) {
  bool intact = true;
  const auto list = RequestLog().Pending(&intact);
  // The entries are printed even when the log is not intact; only the success flag and the exit
  // status tell the difference.
  out << Line(Answer{intact, ProxyLogListToJson(list)}) << std::endl;
  return intact ? 0 : 1;
}

/// Runs frames paced to real time until `done()` or the deadline; true when done.
bool RunFramesUntil(engine::Engine& eng, const std::function<bool()>& done, Clock::time_point deadline) {
  constexpr auto frame = std::chrono::microseconds(16667);
  // The condition is tested before the clock, so one that is already true runs no frame, and one
  // that comes true in the last frame still counts after the deadline has passed.
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    // Read anew for each frame: a frame that took longer than 16667 microseconds is followed by no
    // sleep, and later frames do not hurry to catch up.
    const auto start = Clock::now();
    eng.Step(engine::kManualFrame);
    std::this_thread::sleep_until(start + frame);
  }
  return true;
}

int Run(const std::string& opName, const Runner& runner, const ApiConsoleOptions& options, std::ostream& out,
        std::ostream& err) {
  // One deadline covers all the waits below. With a timeout of 30 s, a start-up that takes 4 s
  // leaves 26 s for the rest. The cast is needed because a duration in double seconds does not
  // convert implicitly to the clock's integer ticks.
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeoutSeconds));
  // Prints a failure line on the output stream as well as the message, so a caller that reads the
  // JSON gets a line in this case too.
  const auto timedOut = [&] {
    out << Line(Answer{}) << std::endl;
    err << "yorla api: " << opName << ": no answer within " << options.timeoutSeconds << " s" << std::endl;
    return 1;
  };

  // The model and the configuration outlive the engine, whose components point at them.
  YorlaAPIModel model;
  GameConfig config;
  config.usePseudoNetwork = options.pseudo;
  engine::Engine eng;

  engine::Scene* scene = eng.scenes().CreateScene("ApiConsole");
  engine::Node* core = scene->CreateRoot("Core");
  auto* coreSystem = core->AddComponent<CoreSystem>();
  coreSystem->gameConfig = &config;
  engine::Node* httpNode = core->CreateChild("YorlaAPINetworkManager");
  // Both manager nodes are made inactive before their component is added. The manager to use is
  // taken from the start-up step once that is done, not from these pointers.
  httpNode->SetActive(false);
  auto* http = httpNode->AddComponent<YorlaAPINetworkManager>();
  http->aPIModel = &model;
  // No race is ever entered here: a machine without states, so the log is uploaded only by flush-log.
  http->gameFSM = core->AddComponent<FiniteStateMachine>();
  if (!options.testUserIdToken.empty()) http->testUserIdToken = options.testUserIdToken;
  coreSystem->yorlaAPINetworkManager = http;
  engine::Node* pseudoNode = core->CreateChild("PseudoNetworkManager");
  pseudoNode->SetActive(false);
  auto* pseudo = pseudoNode->AddComponent<PseudoNetworkManager>();
  pseudo->aPIModel = &model;
  coreSystem->pseudoNetworkManager = pseudo;
  auto* step = core->CreateChild("Startup")->AddComponent<DownloadAndInitAPIModel>();
  step->aPIData = &model;

  bool ready = false;
  // Subscribed before ExecuteProcess, so a step that finishes within that call is noticed too.
  auto readySub = step->OnProcessDone().Subscribe([&] { ready = true; });
  step->ExecuteProcess();
  if (!RunFramesUntil(
          eng, [&] { return ready; }, deadline))
    return timedOut();
  AbstractNetworkManager* manager = step->networkManager.get();
  if (!manager) return timedOut();

  if (options.pseudo) {
    // The pseudo server answers from the model's state: sign in first, as the game's start-up does.
    bool signedIn = false;
    manager->GetUserInfo([&](bool, std::shared_ptr<User> user) {
      model.SetUser(user);
      signedIn = true;
    });
    if (!RunFramesUntil(
            eng, [&] { return signedIn; }, deadline))
      return timedOut();
  }

  std::optional<Answer> answer;
  int frames = 0;
  runner(*manager, http->proxy(), [&](Answer a) {
    // Only the first answer is kept. The optional tells "no answer yet" from an answer that
    // reports failure.
    if (!answer) answer = std::move(a);
  });
  // A request that ends without calling back (a failed tutorial claim) leaves nothing in flight.
  const auto over = [&] {
    // RunFramesUntil asks once before its first frame, when the count is 1, so a request that has
    // not gone out yet cannot pass for a finished one. From the second check on, after one stepped
    // frame, an idle network ends the wait. With the pseudo server only an answer or the deadline
    // does.
    ++frames;
    return answer.has_value() || (!options.pseudo && frames > 1 && engine::Platform::Web().InFlight() == 0);
  };
  if (!RunFramesUntil(eng, over, deadline)) return timedOut();
  // Let follow-up requests (the account fetch after a sign-in or an upload) finish, so their effect persists.
  RunFramesUntil(
      eng, [] { return engine::Platform::Web().InFlight() == 0; }, deadline);
  // Tested after the extra frames, so an answer that arrives during them still counts.
  if (!answer) {
    out << Line(Answer{}) << std::endl;
    err << "yorla api: " << opName << ": the server's answer was a failure without a result" << std::endl;
    return 1;
  }
  out << Line(*answer) << std::endl;
  return answer->success ? 0 : 1;
}

}  // namespace

int RunApiConsole(const std::vector<std::string>& args, const ApiConsoleOptions& options) {
  std::ostream& out = options.out ? *options.out : std::cout;
  std::ostream& err = options.err ? *options.err : std::cerr;
  const auto usage = [&](const std::string& message) {
    err << "yorla api: " << message << std::endl;
    return 2;
  };
  if (args.empty()) return usage("needs an operation");
  const std::string& opName = args[0];
  std::vector<std::string> opArgs(args.begin() + 1, args.end());

  // Stays empty for show-log, and that emptiness is what later selects ShowLog over Run.
  Runner runner;
  if (opName != "show-log") {
    const auto& ops = Operations();
    const auto it = ops.find(opName);
    if (it == ops.end()) return usage("unknown operation \"" + opName + "\"");
    const Operation& op = it->second;
    // Must come before the token and bind steps, which index the arguments without checking the
    // size.
    if (opArgs.size() != op.argNames.size()) {
      std::string names;
      for (const char* n : op.argNames) names += std::string(" ") + n;
      return usage(opName + (op.argNames.empty() ? " takes no arguments" : " needs" + names));
    }
    if (op.httpOnly && options.pseudo) return usage(opName + " needs the HTTP client (drop --pseudo)");
    try {
      // The "-" is replaced before binding, because bind copies the token into the Runner. It sits
      // inside the try since ReadToken reports its errors as UsageError.
      if (opName == "login-by-id-token" && opArgs[1] == "-")
        opArgs[1] = ReadToken(opName, options.in ? *options.in : std::cin);
      runner = op.bind(opName, opArgs);
    } catch (const UsageError& e) {
      return usage(e.message);
    }
  } else if (!opArgs.empty()) {
    return usage("show-log takes no arguments");
  }

  const std::filesystem::path dir =
      options.prefsDir.empty() ? engine::DefaultPrefsDir() : std::filesystem::path(options.prefsDir);
  std::string why;
  if (!engine::TrustPrivateDirectory(dir, &why)) return usage("the prefs folder cannot be used: " + why);
  if (!options.apiHost.empty()) ApiConstants::SetApiHost(options.apiHost);
  InstallServices(dir);
  int status = 0;
  try {
    // Run's engine and components are destroyed by the time it returns, before Reset takes away
    // the services they use. An exception caught below becomes status 1, so Reset still runs.
    status = runner ? Run(opName, runner, options, out, err) : ShowLog(out);
  } catch (const std::exception& e) {
    err << "yorla api: " << opName << ": " << e.what() << std::endl;
    status = 1;
  }
  // Closes the store, the cookie jar and the credentials file.
  engine::Platform::Reset();
  return status;
}

}  // namespace YorlaAPI
