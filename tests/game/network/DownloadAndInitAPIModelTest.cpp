/*
 * Checks the start-up step that renews the model's properties and then switches on one of two
 * network managers, as the configuration says. ExecuteProcess replaces the properties at once; the
 * chosen manager's node is activated and started over the next two frames, after which
 * OnProcessDone fires and done_ goes up. Subscriptions made before the step stay with the old
 * properties, so observers have to subscribe again afterwards.
 */
#include <gtest/gtest.h>

#include "engine/object/Asset.h"
#include "engine/object/Scene.h"
#include "engine/platform/Platform.h"
#include "game/core/CoreSystem.h"
#include "game/core/GameConfig.h"
#include "game/network/DownloadAndInitAPIModel.h"
#include "game/network/PseudoNetworkManager.h"
#include "game/network/YorlaAPINetworkManager.h"
#include "support/EngineFixture.h"

using namespace YorlaAPI;

namespace {

/// The core scene as start-up finds it: the locator, both managers on inactive nodes, and the step.
class ModelDownload : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The platform is global state, reset before and after each test so that nothing carries over.
    engine::Platform::Reset();
    config_ = engine::AssetDatabase::Instance().Create<GameConfig>("core/test_config");
    model_ = engine::AssetDatabase::Instance().Create<YorlaAPIModel>("server/test_model");
    auto* scene = engine_->scenes().CreateScene("Core");
    engine::Node* core = scene->CreateRoot("Core");
    core_ = core->AddComponent<CoreSystem>();
    core_->gameConfig = config_;
    httpNode_ = core->CreateChild("Http");
    // Deactivated before the component is added, so that neither manager starts until the step
    // activates its node.
    httpNode_->SetActive(false);
    http_ = httpNode_->AddComponent<YorlaAPINetworkManager>();
    http_->aPIModel = model_;
    core_->yorlaAPINetworkManager = http_;
    pseudoNode_ = core->CreateChild("Pseudo");
    pseudoNode_->SetActive(false);
    pseudo_ = pseudoNode_->AddComponent<PseudoNetworkManager>();
    pseudo_->aPIModel = model_;
    core_->pseudoNetworkManager = pseudo_;
    step_ = core->CreateChild("Step")->AddComponent<DownloadAndInitAPIModel>();
    step_->aPIData = model_;
    step_->OnProcessDone().Subscribe([this] { ++done_; }).AddTo(step_);
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::Platform::Reset();
  }

  GameConfig* config_ = nullptr;
  YorlaAPIModel* model_ = nullptr;
  CoreSystem* core_ = nullptr;
  engine::Node* httpNode_ = nullptr;
  engine::Node* pseudoNode_ = nullptr;
  YorlaAPINetworkManager* http_ = nullptr;
  PseudoNetworkManager* pseudo_ = nullptr;
  DownloadAndInitAPIModel* step_ = nullptr;
  int done_ = 0;
};

// Runs the same test for both settings: true chooses the pseudo manager, false the HTTP one.
class ModelDownloadFor : public ModelDownload, public ::testing::WithParamInterface<bool> {};

TEST_P(ModelDownloadFor, CreatesFreshPropertiesThenStartsTheConfiguredManagerOnly) {
  {
    const bool usePseudo = GetParam();
    config_->usePseudoNetwork = usePseudo;
    auto old = std::make_shared<User>();
    old->user_state = std::make_shared<UserState>();
    old->user_state->heart = 4;
    model_->SetUser(old);
    int oldReports = 0;
    // Subscribing reports the current value at once, so oldReports is 1 from here on. It must
    // still be 1 at the end, although a new heart count is set on the renewed model.
    model_->heart->Subscribe([&](int) { ++oldReports; }).AddTo(step_);

    step_->ExecuteProcess();
    EXPECT_TRUE(log_.Contains("Dummy loading... :: APIData"));
    EXPECT_EQ(model_->user->Value(), nullptr) << "every property created anew";
    EXPECT_EQ(done_, 0);
    engine_->RunFrames(1);
    EXPECT_EQ(done_, 0) << "the manager is activated in the next frame and started in the one after";
    engine_->RunFrames(1);
    EXPECT_EQ(done_, 1);

    // The cast gives both branches of the conditional a common type; two unrelated derived
    // pointers would not compile.
    AbstractNetworkManager* chosen = usePseudo ? static_cast<AbstractNetworkManager*>(pseudo_) : http_;
    EXPECT_EQ(step_->networkManager.get(), chosen);
    EXPECT_EQ(core_->networkManager(), chosen);
    EXPECT_EQ(pseudoNode_->activeSelf(), usePseudo);
    EXPECT_EQ(httpNode_->activeSelf(), !usePseudo);
    EXPECT_EQ(http_->proxy() != nullptr, !usePseudo) << "the HTTP client starts only when chosen";

    // A new subscriber hears the defaults; the old properties are left behind.
    int heart = -1;
    std::string name = "?";
    std::shared_ptr<UserState> state = std::make_shared<UserState>();
    model_->heart->Subscribe([&](int h) { heart = h; }).AddTo(step_);
    model_->userName->Subscribe([&](const std::string& n) { name = n; }).AddTo(step_);
    model_->userState->Subscribe([&](const std::shared_ptr<UserState>& s) { state = s; }).AddTo(step_);
    EXPECT_EQ(heart, 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(state, nullptr);
    auto fresh = std::make_shared<User>();
    fresh->user_state = std::make_shared<UserState>();
    fresh->user_state->heart = 2;
    model_->SetUser(fresh);
    EXPECT_EQ(heart, 2);
    EXPECT_EQ(oldReports, 1) << "subscriptions made before are lost with the old properties";
  }
}

INSTANTIATE_TEST_SUITE_P(Server, ModelDownloadFor, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "PseudoServer" : "HttpClient"; });

// The choice is worked out on each call and not stored: changing the flag changes the answer at
// once, and without a configuration the HTTP manager is returned.
TEST_F(ModelDownload, TheLocatorChoosesOnEveryAccess) {
  config_->usePseudoNetwork = true;
  EXPECT_EQ(core_->networkManager(), pseudo_);
  config_->usePseudoNetwork = false;
  EXPECT_EQ(core_->networkManager(), http_);
  core_->gameConfig = nullptr;
  EXPECT_EQ(core_->networkManager(), http_);
}

TEST_F(ModelDownload, WithoutTheChosenManagerStartUpStopsHereWithAnError) {
  config_->usePseudoNetwork = true;
  core_->pseudoNetworkManager = nullptr;
  step_->ExecuteProcess();
  // Five frames are more than the two a successful start needs, so done_ staying 0 means that the
  // step stopped and is not merely late.
  engine_->RunFrames(5);
  EXPECT_EQ(done_, 0);
  // The other manager must not be started as a substitute.
  EXPECT_FALSE(httpNode_->activeSelf());
  bool error = false;
  for (const auto& l : log_.lines)
    error |= l.level == engine::LogLevel::Error && l.text.find("no pseudoNetworkManager") != std::string::npos;
  EXPECT_TRUE(error);
}

}  // namespace
