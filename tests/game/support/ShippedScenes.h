#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdStage.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/object/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/script/ScenarioServices.h"
#include "engine/time/Time.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreSystem.h"
#include "support/EngineFixture.h"

/// The game's own scenes as it loads them: the core scene (its managers switched on as the start-up's activation step
/// does, unless a test runs the start-up itself), fresh platform fakes, and a player's taps, back presses and ad
/// viewing. Tests load the screens they need on top of it.
class ShippedScenes : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fakes_ = engine::Platform::Reset();
    engine::Input::Reset();
    engine::PhysicsWorld::Install(*engine_);
  }
  void TearDown() override {
    engine::Input::Reset();
    engine::Platform::Reset();
    EngineTest::TearDown();
  }
  /// Loads the core scene; `activate`: with its managers on, as for a scene opened without the start-up.
  void LoadCore(bool activate = true) {
    engine_->scenes().LoadScene("Core");
    if (activate) CoreSystem::GetInstance()->ActivateManagers();
  }

  void Frames(int n) { engine_->RunFrames(n); }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  void Send(CoreMessage m, std::shared_ptr<CoreMessageArgument> arg = nullptr) {
    CoreMessageBroadcaster::GetInstance()->BroadcastMessage(m, std::move(arg));
  }
  /// A press and release where a player would tap what shows `text` (the scenario driver's tapText).
  void TapText(const std::string& text) {
    std::string why;
    auto at = engine::ScenarioTextTarget(text, why);
    ASSERT_TRUE(at) << why;
    TapAt(*at);
  }
  void TapAt(engine::Vec2 at) {
    engine::Input::SetTouch(true, at);
    Frames(1);
    engine::Input::SetTouch(false, at);
    Frames(1);
  }
  bool Showing(const std::string& text) { return engine::ScenarioTextShown(text); }
  /// One press of the back button, then a frame.
  void Back() {
    engine::Input::PressKey(engine::Key::Escape);
    engine::Input::ReleaseKey(engine::Key::Escape);
    Frames(1);
  }
  /// Plays the open video to its end (or skips it as soon as it can be) and closes it, as the viewer's buttons do.
  void Watch(bool toTheEnd) {
    auto& stage = engine::ads::AdStage::Instance();
    ASSERT_TRUE(stage.fullScreenOpen()) << "no video shows";
    for (int frame = 0; frame < 60 * 10 && !(toTheEnd ? stage.canClose() : stage.canSkip()); ++frame) Frames(1);
    toTheEnd ? stage.Close() : stage.Skip();
    Frames(2);
    ASSERT_FALSE(stage.fullScreenOpen());
  }
  /// The lines logged at error level so far.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& line : log_.lines)
      if (line.level == engine::LogLevel::Error) out.push_back(line.text);
    return out;
  }

  engine::PlatformFakes fakes_{};
};
