#pragma once
#include "engine/object/Loader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "game/race/Ball.h"
#include "game/race/BallFeverHandler.h"
#include "game/race/BallItem.h"
#include "support/EngineFixture.h"

/// A scene with physics, a camera and balls made from the game's own ball prefab.
class RaceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::PhysicsWorld::Install(*engine_);
    scene_ = engine_->scenes().CreateScene("Race");
    auto* cam = scene_->CreateRoot("Main Camera");
    cam->tag = "MainCamera";
    cam->SetLocalPosition({0, 0, -10});
    camera_ = cam->AddComponent<engine::Camera>();
    camera_->orthographicSize = 9.78f;
  }

  /// A ball from data/prefabs/race/ball.json; its machine starts in the decision state on the first frame.
  Ball* MakeBall(const std::string& name, const std::string& tag, engine::Vec3 at = {0, 0, 0}) {
    engine::Node* n = engine::Instantiate(engine::Loader::GetPrefab("race/ball"), at);
    n->name = name;
    n->tag = tag;
    return n->GetComponent<Ball>();
  }
  /// Starts the race for the ball and runs the frame in which its machine settles.
  void Start(Ball* b) {
    engine_->Step(engine::kManualFrame);
    b->StartRace();
    engine_->Step(engine::kManualFrame);
  }
  static std::string StateOf(Ball* b) {
    auto* s = b->finiteStateMachine->currentState();
    return s ? s->stateName : "";
  }
  void Frames(int n) { engine_->RunFrames(n); }

  engine::Scene* scene_ = nullptr;
  engine::Camera* camera_ = nullptr;
};
