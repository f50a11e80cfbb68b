#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/object/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/EngineFixture.h"

namespace physics_test {

/// "name|tag|layer|parent" of a collider's node, the way a trigger handler would look at it.
inline std::string Describe(engine::Collider2D& c) {
  engine::Node& n = c.node();
  return n.name + "|" + n.tag + "|" + std::to_string(n.layer()) + "|" + (n.parent() ? n.parent()->name : "-");
}

/// Records every trigger contact its node receives; optionally reacts to it.
class TriggerLog : public engine::Component {
 public:
  std::vector<std::string> hits;
  std::function<void(engine::Collider2D&)> react;
  void OnTriggerEnter2D(engine::Collider2D& other) override {
    hits.push_back(Describe(other));
    if (react) react(other);
  }
};

/// Runs code in Update, where game components move their nodes.
class Mover : public engine::Component {
 public:
  std::function<void()> update;
  void Update() override {
    if (update) update();
  }
};

/// A world on a fresh engine and one code-built scene.
class PhysicsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    world_ = &engine::PhysicsWorld::Install(*engine_);
    scene_ = engine_->scenes().CreateScene("Physics");
  }

  /// A node placed before any component is added, so bodies start where the node is.
  engine::Node* Make(const std::string& name, engine::Vec2 pos, engine::Node* parent = nullptr) {
    engine::Node* n = parent ? parent->CreateChild(name) : scene_->CreateRoot(name);
    n->SetLocalPosition({pos.x, pos.y, 0});
    return n;
  }

  /// A racer: a dynamic body without gravity and a trigger circle of radius 0.45, tag "PlayerBall", layer 8.
  engine::Node* Ball(const std::string& name, engine::Vec2 pos) {
    engine::Node* n = Make(name, pos);
    n->tag = "PlayerBall";
    n->SetLayer(8);
    n->AddComponent<engine::Rigidbody2D>();
    n->AddComponent<engine::CircleCollider2D>()->SetRadius(0.45f);
    n->GetComponent<engine::CircleCollider2D>()->SetTrigger(true);
    n->AddComponent<TriggerLog>();
    return n;
  }

  /// A box collider (no body of its own) with a trigger log.
  engine::Node* Box(const std::string& name, engine::Vec2 pos, engine::Vec2 size, engine::Node* parent = nullptr,
                    int layer = 9, const std::string& tag = "Obstacle") {
    engine::Node* n = Make(name, pos, parent);
    n->tag = tag;
    n->SetLayer(layer);
    n->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    n->AddComponent<TriggerLog>();
    return n;
  }

  static TriggerLog& Log(engine::Node* n) { return *n->GetComponent<TriggerLog>(); }
  static engine::Rigidbody2D& Body(engine::Node* n) { return *n->GetComponent<engine::Rigidbody2D>(); }
  static engine::Collider2D& Shape(engine::Node* n) { return *n->GetComponent<engine::Collider2D>(); }

  engine::PhysicsWorld* world_ = nullptr;
  engine::Scene* scene_ = nullptr;
};

}  // namespace physics_test
