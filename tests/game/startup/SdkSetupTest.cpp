/*
 * Runs the start-up steps that bring up outside SDKs and checks the calls they make, in order, and
 * when they report done. Attribution, analytics and the social SDK must not hold up the pipeline,
 * even if the social SDK fails. Sign-in makes or reloads an identity, logs in with it and then
 * fetches the account; on failure it lets the player choose between another try and the offline
 * server. The SDKs, their call log and the credential store are shared state, so tests that repeat
 * a launch reset the SDKs but keep the store.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/CredentialStore.h"
#include "engine/time/Time.h"
#include "game/core/GameConfig.h"
#include "game/startup/AnalyticsSetup.h"
#include "game/startup/AttributionSetup.h"
#include "game/startup/GameServicesSetup.h"
#include "game/startup/SocialSdkSetup.h"
#include "game/support/ScriptedNetworkManager.h"
#include "game/support/StartupFixture.h"

namespace {

using Calls = std::vector<std::string>;

// Makes a step on a node of its own and records its completion as the name followed by "done". The
// subscription is in place before the caller can execute the step, so one that finishes at once is
// still recorded. The log is kept by pointer and must outlive the step. Other fields are left to
// the caller.
template <class Step>
Step* AddStep(engine::Scene* scene, std::vector<std::string>* doneLog, const std::string& name) {
  auto* s = scene->CreateRoot(name)->AddComponent<Step>();
  s->OnProcessDone().Subscribe([doneLog, name] { doneLog->push_back(name + " done"); }).AddTo(s);
  return s;
}

TEST_F(StartupTest, AttributionAndAnalyticsStartTheirSdksAndFinishAtOnce) {
  auto* attribution = AddStep<AttributionSetup>(screen_, &journal_, "attribution");
  attribution->devKey = "abcdefghijklmnopqrstuv";
  auto* analytics = AddStep<AnalyticsSetup>(screen_, &journal_, "analytics");
  attribution->ExecuteProcess();
  analytics->ExecuteProcess();
  EXPECT_EQ(engine::SdkCallLog::Calls(),
            (Calls{"attribution.setDevKey abcdefghijklmnopqrstuv", "attribution.setAppId com.yorla.game",
                   "attribution.start abcdefghijklmnopqrstuv", "analytics.initialize"}));
  EXPECT_EQ(journal_, (Calls{"attribution done", "analytics done"}));
}

// An SDK already initialised at launch skips init and is only activated. If init fails, activation
// is left out and the failure is logged, but the step still reports done so that the pipeline goes
// on.
TEST_F(StartupTest, SocialSdkIsInitialisedOnceAndAFailureDoesNotStopTheStartUp) {
  struct Case {
    bool initializedAtLaunch, initSucceeds;
    Calls calls;
    bool failureLogged;
  };
  for (const Case& c :
       {Case{true, true, {"social.activateApp"}, false},
        Case{false, true, {"social.init", "social.activateApp"}, false}, Case{false, false, {"social.init"}, true}}) {
    SCOPED_TRACE(c.calls.front() + (c.initSucceeds ? "" : " fails"));
    // Comes before the flags below, because it replaces the SDK objects that carry them.
    engine::Sdks::Reset();
    log_.Clear();
    journal_.clear();
    engine::Sdks::Social().initializedAtLaunch = c.initializedAtLaunch;
    engine::Sdks::Social().initSucceeds = c.initSucceeds;
    AddStep<SocialSdkSetup>(screen_, &journal_, "social")->ExecuteProcess();
    EXPECT_EQ(engine::SdkCallLog::Calls(), c.calls);
    EXPECT_EQ(journal_, Calls{"social done"});
    EXPECT_EQ(log_.Contains("Failed to Initialize the Social SDK"), c.failureLogged);
  }
}

TEST_F(StartupTest, GameTimeStandsStillWhileTheSocialSdkCoversTheGame) {
  // The step has to run first, since it connects the SDK's show and hide notice to the game's time
  // scale.
  AddStep<SocialSdkSetup>(screen_, &journal_, "social")->ExecuteProcess();
  engine::Sdks::Social().ShowGame(false);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f);
  engine::Sdks::Social().ShowGame(true);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
}

/// The sign-in step over an online server and an offline (pseudo) one, both scripted; online by default.
class SignInTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    online_ = core_->node().CreateChild("Online")->AddComponent<ScriptedNetworkManager>();
    engine::Node* offlineNode = core_->node().CreateChild("Offline");
    offline_ = offlineNode->AddComponent<ScriptedNetworkManager>();
    // The offline server starts switched off; choosing offline play has to activate its node.
    offlineNode->SetActive(false);
    for (ScriptedNetworkManager* net : {online_, offline_}) {
      // Login returns the name it was given, while the fetch returns "Fetched", so the name in the
      // model shows which reply was stored last.
      net->login = [](const std::string& name, const std::string&) { return Account(name); };
      net->userInfo = [] { return Account("Fetched"); };
    }
    // The core and the step share one config, so the step's switch to the offline server is also
    // seen by the core.
    core_->gameConfig = &config_;
    core_->yorlaAPINetworkManager = online_;
    core_->pseudoNetworkManager = offline_;
    step_ = AddStep<GameServicesSetup>(screen_, &journal_, "sign-in");
    step_->aPIModel = &model_;
    step_->gameConfig = &config_;
  }
  static std::shared_ptr<YorlaAPI::User> Account(const std::string& name) {
    auto u = std::make_shared<YorlaAPI::User>();
    u->username = name;
    u->user_state = std::make_shared<YorlaAPI::UserState>();
    u->user_tier = std::make_shared<YorlaAPI::UserTier>();
    return u;
  }
  std::string Stored(const char* key) const { return fakes_.credentials->Get(key).value_or(""); }

  GameConfig config_;
  YorlaAPI::YorlaAPIModel model_;
  ScriptedNetworkManager* online_ = nullptr;
  ScriptedNetworkManager* offline_ = nullptr;
  GameServicesSetup* step_ = nullptr;
};

TEST_F(SignInTest, SendsNameAndTokenToTheServerThenFetchesThenReportsDone) {
  // Replies are held back until AnswerPending, which lets the test look at the state between the
  // login and the fetch.
  online_->deferred = true;
  step_->ExecuteProcess();
  const std::string name = Stored(engine::GameServicesSdk::kNameKey);
  const std::string token = Stored(engine::GameServicesSdk::kTokenKey);
  ASSERT_FALSE(name.empty());
  ASSERT_GE(token.size(), 32u);
  EXPECT_EQ(online_->calls, Calls{"LoginByIdToken " + name + " " + token});
  online_->AnswerPending();
  // Answering the login makes the step ask for the account at once; that second request is held
  // back in its turn.
  EXPECT_EQ(online_->calls, (Calls{"LoginByIdToken " + name + " " + token, "GetUserInfo"}));
  EXPECT_TRUE(journal_.empty()) << "done only once the account arrived";
  online_->AnswerPending();
  EXPECT_EQ(journal_, Calls{"sign-in done"});
  EXPECT_EQ(model_.userName->Value(), "Fetched");
  // The player ID is the first 10 characters of the stored identity.
  EXPECT_EQ(config_.playerID, Stored(engine::GameServicesSdk::kIdKey).substr(0, 10));
  EXPECT_EQ(config_.playerID.size(), 10u);
  EXPECT_EQ(engine::SdkCallLog::Calls(),
            (Calls{"gameServices.configure idToken=1 serverAuthCode=0", "gameServices.initialize",
                   "gameServices.debugLog 1", "gameServices.activate", "gameServices.authenticate"}));
  EXPECT_EQ(log_.lines.end(), std::find_if(log_.lines.begin(), log_.lines.end(),
                                           [&](const auto& l) { return l.text.find(token) != std::string::npos; }))
      << "the id token never reaches the log";
}

TEST_F(SignInTest, IdentityIsMadeOnTheFirstLaunchAndKeptForTheNext) {
  step_->ExecuteProcess();
  const Calls first = online_->calls;
  engine::Sdks::Reset();  // the next launch: new SDK objects, the same credential store
  online_->calls.clear();
  AddStep<GameServicesSetup>(screen_, &journal_, "again")->ExecuteProcess();
  // The login call contains both name and token, so equal call lists mean that the second launch
  // read the stored identity and did not make a new one.
  EXPECT_EQ(online_->calls, first);
}

TEST_F(SignInTest, PlayerAlreadySignedInGoesStraightToTheServer) {
  // This run fills the credential store. The SDKs are then reset before the signed-in flag is set,
  // because the reset would discard it.
  step_->ExecuteProcess();  // the first launch makes the identity
  engine::Sdks::Reset();
  engine::Sdks::GameServices().signedInAtLaunch = true;
  online_->calls.clear();
  journal_.clear();
  AddStep<GameServicesSetup>(screen_, &journal_, "signed-in")->ExecuteProcess();
  EXPECT_EQ(
      std::count(engine::SdkCallLog::Calls().begin(), engine::SdkCallLog::Calls().end(), "gameServices.authenticate"),
      0);
  EXPECT_EQ(online_->calls, (Calls{"LoginByIdToken " + Stored(engine::GameServicesSdk::kNameKey) + " " +
                                       Stored(engine::GameServicesSdk::kTokenKey),
                                   "GetUserInfo"}));
  EXPECT_EQ(journal_, Calls{"signed-in done"});
}

// Covers each fault with both choices, six rounds in all. Wherever the fault lies, the step must
// stop at the question and report done only after the choice has led to a successful sign-in.
TEST_F(SignInTest, FailedSignInOffersRetryOrOfflinePlayAndLogsTheChoice) {
  enum class Fault { GameServices, ServerRefuses, FetchFails };
  for (Fault fault : {Fault::GameServices, Fault::ServerRefuses, Fault::FetchFails}) {
    for (bool retry : {true, false}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + (retry ? " retry" : " offline"));
      engine::Sdks::Reset();
      log_.Clear();
      journal_.clear();
      online_->calls.clear();
      offline_->calls.clear();
      // An offline round leaves this node active and the config switched over, and a fault may
      // have emptied a server's script, so all of it is put back before the next fault is set.
      offline_->node().SetActive(false);
      config_.usePseudoNetwork = false;
      online_->login = [](const std::string& name, const std::string&) { return Account(name); };
      online_->userInfo = [] { return Account("Fetched"); };
      engine::Sdks::GameServices().signInFails = fault == Fault::GameServices;
      // An empty script makes the scripted server answer this request with a failure.
      if (fault == Fault::ServerRefuses) online_->login = nullptr;
      if (fault == Fault::FetchFails) online_->userInfo = nullptr;
      Popup* ask = MakePopup(canvas_, "SignInFailed");
      GameServicesSetup* step = AddStep<GameServicesSetup>(screen_, &journal_, "sign-in");
      step->aPIModel = &model_;
      step->gameConfig = &config_;
      step->signInFailedPopup = ask;

      step->ExecuteProcess();
      EXPECT_TRUE(ask->showingState.Value());
      EXPECT_TRUE(journal_.empty());
      // The text in brackets depends on the fault, so only the start and end of the line are
      // compared.
      EXPECT_TRUE(std::any_of(log_.lines.begin(), log_.lines.end(), [](const auto& l) {
        return l.text.starts_with("Sign-in failed (") && l.text.ends_with("): retry or play offline");
      }));
      if (retry) {
        // The fault is removed before Retry, so the second attempt by the same step can succeed
        // against the online server.
        engine::Sdks::GameServices().signInFails = false;
        online_->login = [](const std::string& name, const std::string&) { return Account(name); };
        online_->userInfo = [] { return Account("Fetched"); };
        step->Retry();
        EXPECT_TRUE(log_.Contains("Sign-in :: the player chose to retry"));
        EXPECT_FALSE(config_.usePseudoNetwork);
        EXPECT_TRUE(offline_->calls.empty());
      } else {
        step->PlayOffline();
        EXPECT_TRUE(log_.Contains("Sign-in :: the player chose to play offline"));
        EXPECT_TRUE(config_.usePseudoNetwork);
        EXPECT_TRUE(offline_->node().activeSelf());
        // Offline play repeats the whole exchange on the other server: two calls, the second of
        // them the fetch.
        ASSERT_EQ(offline_->calls.size(), 2u);
        EXPECT_EQ(offline_->calls[1], "GetUserInfo");
      }
      step->Retry();  // a late tap on the closed question does nothing
      // Checked after the late tap, so a second sign-in started by it would show up as another
      // entry.
      EXPECT_EQ(journal_, Calls{"sign-in done"});
      EXPECT_FALSE(ask->showingState.Value());
    }
  }
}

TEST_F(SignInTest, WithoutAPopupToAskTheGameGoesOfflineAtOnce) {
  // An online failure with no popup set on the step: with nobody to ask, it acts as if offline
  // play had been chosen and still finishes.
  online_->login = nullptr;
  step_->ExecuteProcess();
  EXPECT_TRUE(log_.Contains("Sign-in :: the player chose to play offline"));
  EXPECT_EQ(journal_, Calls{"sign-in done"});
  EXPECT_TRUE(config_.usePseudoNetwork);
}

// The offline server is the last resort. Its failure is logged as an error and the step never
// reports done, which keeps the pipeline from going on without an account and avoids an endless
// round of questions.
TEST_F(SignInTest, OfflineServerFailingTooStopsWithAnErrorInsteadOfAskingAgain) {
  online_->login = nullptr;
  offline_->login = nullptr;
  step_->ExecuteProcess();
  EXPECT_TRUE(journal_.empty());
  EXPECT_TRUE(std::any_of(log_.lines.begin(), log_.lines.end(), [](const auto& l) {
    return l.level == engine::LogLevel::Error &&
           l.text.ends_with(":: the offline server failed too; start-up stops here");
  }));
}

}  // namespace
