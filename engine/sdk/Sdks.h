#pragma once
// Desktop stand-ins of the phone's outside SDKs (attribution, analytics, social, game-services sign-in). Each one
// writes every call it gets into one shared call log, so tests and scenarios can check what the game asked for and
// in which order, and behaves as the game relies on; their settings let tests play the SDKs' failures.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Every call the stand-ins got, in order: "<sdk>.<call>" and, where useful, its arguments after a space. Secrets
/// (id tokens) are never written.
class SdkCallLog {
 public:
  static const std::vector<std::string>& Calls();
  static void Add(std::string call);
  static void Clear();
};

/// Attribution: counts installs and launches for the marketing side.
class AttributionSdk {
 public:
  void SetDevKey(const std::string& key);
  void SetAppId(const std::string& appId);
  void StartSdk(const std::string& devKey);
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

/// Analytics: game events.
class AnalyticsSdk {
 public:
  void Initialize();
};

/// Social: app activation reports; initialises asynchronously on the phone, at once here.
class SocialSdk {
 public:
  /// Settings: already initialised when the game starts (a second launch in the same process), and whether an
  /// initialisation succeeds.
  bool initializedAtLaunch = false;
  bool initSucceeds = true;

  bool IsInitialized() const { return initialized_ || initializedAtLaunch; }
  /// `onInit` when initialisation ended (IsInitialized tells how); `onHideGame(shown)` whenever the SDK's own
  /// screens cover the game (false) or give it back (true).
  void Init(std::function<void()> onInit, std::function<void(bool shown)> onHideGame);
  void ActivateApp();
  /// The SDK covering (false) or uncovering (true) the game: for tests of the time-scale rule.
  void ShowGame(bool shown);

 private:
  bool initialized_ = false;
  std::function<void(bool)> onHideGame_;
};

/// Game-services sign-in: on the desktop a local identity (display name, player id and id token) kept in the
/// credential store and made on the first launch, so a player keeps the same server account between runs.
class GameServicesSdk {
 public:
  /// Settings: the sign-in fails (with `failureMessage`), the player is signed in before the game asks.
  bool signInFails = false;
  std::string failureMessage = "sign-in cancelled";
  bool signedInAtLaunch = false;

  /// Credential-store keys of the local identity.
  static constexpr const char* kNameKey = "game_services.display_name";
  static constexpr const char* kIdKey = "game_services.player_id";
  static constexpr const char* kTokenKey = "game_services.id_token";

  void Configure(bool requestIdToken, bool requestServerAuthCode);
  void Initialize();
  void EnableDebugLog(bool on);
  void Activate();
  bool IsAuthenticated() const { return signedIn_ || signedInAtLaunch; }
  /// Signs the local identity in (making it on the first launch); `done(success, message)` at once.
  void Authenticate(std::function<void(bool success, const std::string& message)> done);

  /// The signed-in identity; empty before a sign-in (or, with signedInAtLaunch, the stored one).
  std::string IdToken() const;
  std::string DisplayName() const;
  std::string PlayerId() const;

 private:
  void LoadOrCreateIdentity();
  bool signedIn_ = false;
  bool requestIdToken_ = false;
};

/// The stand-ins the game uses: the current context's (its engine's, which starts with fresh ones and an empty call
/// log). Main thread only.
class Sdks {
 public:
  static AttributionSdk& Attribution();
  static AnalyticsSdk& Analytics();
  static SocialSdk& Social();
  static GameServicesSdk& GameServices();
  /// Fresh stand-ins with default settings and an empty call log.
  static void Reset();
};

}  // namespace engine
