#include "engine/sdk/Sdks.h"

#include <cstdio>
#include <random>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {

/// A context's stand-ins and their call log (its engine's).
struct Instances {
  AttributionSdk attribution;
  AnalyticsSdk analytics;
  SocialSdk social;
  GameServicesSdk gameServices;
  std::vector<std::string> calls;
};

Instances& Current() { return Context::Here<Instances>(); }
std::vector<std::string>& CallList() { return Current().calls; }

/// `bytes` random bytes from the system's secure source, as lower-case hex.
std::string RandomHex(int bytes) {
  std::random_device rd;
  std::string out;
  for (int i = 0; i < bytes; ++i) {
    // Room for two digits and the terminator. The mask keeps a value within one byte, so 10
    // becomes "0a" and 8 bytes always give 16 characters.
    char b[3];
    std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>(rd() & 0xff));
    out += b;
  }
  return out;
}

}  // namespace

// This is the live list, not a copy: later calls show up in it and Clear empties it.
const std::vector<std::string>& SdkCallLog::Calls() { return CallList(); }
void SdkCallLog::Add(std::string call) {
  // Logged first, because the move below leaves `call` unspecified.
  Log::Info("SDK :: " + call);
  CallList().push_back(std::move(call));
}
void SdkCallLog::Clear() { CallList().clear(); }

void AttributionSdk::SetDevKey(const std::string& key) { SdkCallLog::Add("attribution.setDevKey " + key); }
void AttributionSdk::SetAppId(const std::string& appId) { SdkCallLog::Add("attribution.setAppId " + appId); }
void AttributionSdk::StartSdk(const std::string& devKey) {
  SdkCallLog::Add("attribution.start " + devKey);
  started_ = true;
}

void AnalyticsSdk::Initialize() { SdkCallLog::Add("analytics.initialize"); }

void SocialSdk::Init(std::function<void()> onInit, std::function<void(bool)> onHideGame) {
  SdkCallLog::Add("social.init");
  // The handler and the result are stored before `onInit` runs, so that callback can already ask
  // IsInitialized. It is called after a failed initialisation too.
  onHideGame_ = std::move(onHideGame);
  initialized_ = initSucceeds;
  if (onInit) onInit();
}
void SocialSdk::ActivateApp() { SdkCallLog::Add("social.activateApp"); }
void SocialSdk::ShowGame(bool shown) {
  // Does nothing before Init has supplied a handler.
  if (onHideGame_) onHideGame_(shown);
}

void GameServicesSdk::Configure(bool requestIdToken, bool requestServerAuthCode) {
  // Kept because IdToken returns nothing unless a token was requested here; the auth-code flag is
  // only logged.
  requestIdToken_ = requestIdToken;
  SdkCallLog::Add(std::string("gameServices.configure idToken=") + (requestIdToken ? "1" : "0") +
                  " serverAuthCode=" + (requestServerAuthCode ? "1" : "0"));
}
void GameServicesSdk::Initialize() { SdkCallLog::Add("gameServices.initialize"); }
void GameServicesSdk::EnableDebugLog(bool on) {
  SdkCallLog::Add(std::string("gameServices.debugLog ") + (on ? "1" : "0"));
}
void GameServicesSdk::Activate() { SdkCallLog::Add("gameServices.activate"); }

void GameServicesSdk::LoadOrCreateIdentity() {
  CredentialStore& store = Platform::Credentials();
  auto token = store.Get(kTokenKey);
  auto name = store.Get(kNameKey);
  auto id = store.Get(kIdKey);
  // The three values stand or fall together: if one is missing or empty, all are replaced, so a
  // new token is never paired with an old id.
  if (token && !token->empty() && name && !name->empty() && id && !id->empty()) return;
  // First launch (or a damaged identity): a new one. The token is a high-entropy secret; the id and the name are
  // only shown.
  const std::string newId = RandomHex(8);
  store.Set(kTokenKey, RandomHex(32));
  store.Set(kIdKey, newId);
  // An id starting with "3fa9" gives the name "Player3fa9".
  store.Set(kNameKey, "Player" + newId.substr(0, 4));
  Log::Info("GameServices :: made a new local identity");
}

void GameServicesSdk::Authenticate(std::function<void(bool, const std::string&)> done) {
  SdkCallLog::Add("gameServices.authenticate");
  // A failure leaves the store and an earlier sign-in untouched.
  if (signInFails) {
    if (done) done(false, failureMessage);
    return;
  }
  // The identity must exist before `done` runs, since the callback may read the token or the name
  // straight away.
  LoadOrCreateIdentity();
  signedIn_ = true;
  if (done) done(true, "");
}

std::string GameServicesSdk::IdToken() const {
  if (!IsAuthenticated() || !requestIdToken_) return "";
  return Platform::Credentials().Get(kTokenKey).value_or("");
}
std::string GameServicesSdk::DisplayName() const {
  return IsAuthenticated() ? Platform::Credentials().Get(kNameKey).value_or("") : "";
}
std::string GameServicesSdk::PlayerId() const {
  return IsAuthenticated() ? Platform::Credentials().Get(kIdKey).value_or("") : "";
}

AttributionSdk& Sdks::Attribution() { return Current().attribution; }
AnalyticsSdk& Sdks::Analytics() { return Current().analytics; }
SocialSdk& Sdks::Social() { return Current().social; }
GameServicesSdk& Sdks::GameServices() { return Current().gameServices; }
// Assigns in place, so references handed out earlier stay valid and see the fresh state.
void Sdks::Reset() { Current() = Instances{}; }

}  // namespace engine
