// The frame order of DESIGN.md section 4, recorded across phases in one list; background scene operations; and how
// the per-hook lists keep hierarchy order while components come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/rx/Rx.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
using Calls = std::vector<std::string>;
Calls* g_calls = nullptr;
void Record(const std::string& what) {
  if (g_calls) g_calls->push_back(what);
}

/// Records every hook as "<node name>:<hook>".
class Hooks : public Component {
 public:
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void Start() override { Say("Start"); }
  void Update() override { Say("Update"); }
  void LateUpdate() override { Say("LateUpdate"); }
  void OnDisable() override { Say("OnDisable"); }
  void OnDestroy() override { Say("OnDestroy"); }
  void OnTriggerEnter2D(Collider2D& other) override { Say("Trigger " + other.node().name); }

 private:
  void Say(const std::string& hook) { Record(node().name + ":" + hook); }
};

/// Only Update: the kind of component the frame visits for one hook.
class Updates : public Component {
 public:
  std::string id = "?";
  void Update() override { Record(id); }
};

/// In its Update of the frame it is armed: a timer, a tween, a destroy and a scene load, each of which reports in its
/// own phase of the same frame (a routine waiting for the next frame is started before it).
class Director : public Component {
 public:
  bool armed = false;
  Node* victim = nullptr;
  void Update() override {
    Record("Update");
    if (!armed) return;
    armed = false;
    rx::Timer(0).Subscribe([](const rx::Unit&) { Record("timer"); }).AddTo(this);
    tween::Number(0, 1, 1, [](float) { Record("tween"); });
    SceneManager::Instance().Destroy(victim);
    SceneManager::Instance().LoadSceneAsync("Second")->completed = [] { Record("load done"); };
  }
  void LateUpdate() override { Record("LateUpdate"); }

  Routine Resumes() {
    co_await NextFrame();
    Record("routine");
  }
};

class FrameOrder : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls = &calls_;
    PhysicsWorld::Install(*engine_);
    engine_->scenes().RegisterSceneBuilder("Second", [](Scene& s) { s.CreateRoot("new")->AddComponent<Hooks>(); });
  }
  void TearDown() override {
    g_calls = nullptr;
    EngineTest::TearDown();
  }
  Calls Take() { return std::exchange(calls_, {}); }
  Calls calls_;
};

TEST_F(FrameOrder, OneFrameRunsItsPhasesInTheDesignedOrder) {
  Scene* s = engine_->scenes().CreateScene("First");
  Node* ball = s->CreateRoot("ball");
  ball->AddComponent<Rigidbody2D>();
  ball->AddComponent<CircleCollider2D>()->SetTrigger(true);
  Node* spike = s->CreateRoot("Spike");
  spike->SetPosition({10, 0, 0});
  spike->AddComponent<BoxCollider2D>();
  auto* director = s->CreateRoot("Director")->AddComponent<Director>();
  Node* victim = s->CreateRoot("victim");
  victim->AddComponent<Hooks>();
  director->victim = victim;
  engine_->RunFrames(2);
  Take();

  // Arm everything for one frame: a contact that begins in its step, a component waiting for its Start, a routine
  // waiting for the next frame, and the director's timer, tween, destroy and scene load.
  spike->SetPosition({0, 0, 0});
  ball->AddComponent<Hooks>();
  Take();  // its Awake and OnEnable, at once
  director->StartRoutine(director->Resumes());
  director->armed = true;
  engine_->Step(kManualFrame);
  EXPECT_EQ(Take(), (Calls{"ball:Trigger Spike",                    // 2. the physics step, then its triggers
                           "ball:Start",                            // 3. Start for what has not started,
                           "ball:Update", "Update",                 //    then Update in hierarchy order (the
                                                                    //    victim's destroy is queued: no more hooks)
                           "routine",                               // 4. routines,
                           "timer",                                 //    the reactive scheduler,
                           "tween",                                 //    tweens
                           "ball:LateUpdate", "LateUpdate",         // 5. LateUpdate
                           "victim:OnDisable", "victim:OnDestroy",  // 7. destroys,
                           "new:Awake", "new:OnEnable",             //    then the scene operations that finished
                           "load done"}));
  engine_->Step(kManualFrame);
  EXPECT_EQ(Take(), (Calls{"new:Start", "ball:Update", "Update", "new:Update", "tween", "ball:LateUpdate", "LateUpdate",
                           "new:LateUpdate"}))
      << "the new scene's components start in the next frame and come after the scenes loaded before it";
}

TEST_F(FrameOrder, UnloadSceneAsyncTearsTheSceneDownAtTheEndOfTheFrame) {
  Scene* core = engine_->scenes().CreateScene("Core");
  core->CreateRoot("core")->AddComponent<Hooks>();
  engine_->scenes().LoadScene("Second");
  Ref<Node> newcomer(engine_->scenes().FindNode("Second/new"));
  engine_->Step(kManualFrame);
  Take();

  auto op = engine_->scenes().UnloadSceneAsync("Second");
  op->completed = [&] { Record(op->isDone ? "unload done" : "unload not done"); };
  EXPECT_FALSE(op->isDone);
  EXPECT_NE(engine_->scenes().GetScene("Second"), nullptr) << "nothing happens before the end of the frame";
  engine_->Step(kManualFrame);
  EXPECT_EQ(Take(), (Calls{"core:Update", "new:Update", "core:LateUpdate", "new:LateUpdate", "new:OnDisable",
                           "new:OnDestroy", "unload done"}));
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(engine_->scenes().GetScene("Second"), nullptr);
  EXPECT_FALSE(newcomer);
  engine_->Step(kManualFrame);
  EXPECT_EQ(Take(), (Calls{"core:Update", "core:LateUpdate"}));

  // A scene that is not loaded: the operation is done at the end of the frame all the same.
  auto none = engine_->scenes().UnloadSceneAsync("NoSuchScene");
  engine_->Step(kManualFrame);
  EXPECT_TRUE(none->isDone);
}

TEST_F(FrameOrder, ListsKeepHierarchyOrderWhateverOrderComponentsAreEnabledIn) {
  Scene* first = engine_->scenes().CreateScene("First");
  Scene* second = engine_->scenes().CreateScene("Second");
  Node* b = second->CreateRoot("B");
  Node* a = first->CreateRoot("A");
  Node* a2 = a->CreateChild("A2");
  Node* a1 = a->CreateChild("A1");
  // Added (and so enabled) in an order unlike the hierarchy's.
  auto add = [](Node* n, const char* id) {
    auto* u = n->AddComponent<Updates>();
    u->id = id;
    return u;
  };
  add(b, "B");
  auto* second1 = add(a1, "A1");
  add(a2, "A2");
  add(a, "A.1");
  add(a, "A.2");
  engine_->Step(kManualFrame);
  EXPECT_EQ(Take(), (Calls{"A.1", "A.2", "A2", "A1", "B"}));

  second1->SetEnabled(false);
  a2->SetActive(false);
  engine_->Step(kManualFrame);
  EXPECT_EQ(Take(), (Calls{"A.1", "A.2", "B"}));
  a2->SetActive(true);
  second1->SetEnabled(true);
  a1->SetParent(b);  // moved: it now comes after B's own component
  engine_->Step(kManualFrame);
  EXPECT_EQ(Take(), (Calls{"A.1", "A.2", "A2", "B", "A1"}));
  EXPECT_EQ(engine_->scenes().listedCount(kUpdateHook), 5u);
  EXPECT_EQ(engine_->scenes().listedCount(kLateUpdateHook), 0u) << "nobody overrides LateUpdate";
}

TEST_F(FrameOrder, AComponentEnabledDuringUpdateIsVisitedOnlyWhenItComesLater) {
  Scene* s = engine_->scenes().CreateScene("S");
  struct Toggler : Component {
    Ref<Component> before, after;
    void Update() override {
      Record("toggler");
      before->SetEnabled(!before->enabled());
      after->SetEnabled(!after->enabled());
    }
  };
  auto* early = s->CreateRoot("Early")->AddComponent<Updates>();
  early->id = "early";
  auto* toggler = s->CreateRoot("Toggler")->AddComponent<Toggler>();
  auto* late = s->CreateRoot("Late")->AddComponent<Updates>();
  late->id = "late";
  toggler->before.Reset(early);
  toggler->after.Reset(late);
  engine_->Step(kManualFrame);  // toggles both off: the later one is already skipped
  EXPECT_EQ(Take(), (Calls{"early", "toggler"}));
  engine_->Step(kManualFrame);  // both on again: only the later one runs in this frame
  EXPECT_EQ(Take(), (Calls{"toggler", "late"}));
  engine_->Step(kManualFrame);
  EXPECT_EQ(Take(), (Calls{"early", "toggler"}));
}

TEST_F(FrameOrder, ADestroyedNodeGetsNoMoreHooksInTheFrameOfItsDestroy) {
  Scene* s = engine_->scenes().CreateScene("S");
  struct Killer : Component {
    Node* target = nullptr;
    void Update() override {
      Record("killer");
      SceneManager::Instance().Destroy(target);
    }
  };
  auto* killer = s->CreateRoot("Killer")->AddComponent<Killer>();
  Node* target = s->CreateRoot("Target");
  target->CreateChild("child")->AddComponent<Hooks>();
  killer->target = target;
  Take();
  engine_->Step(kManualFrame);
  EXPECT_EQ(Take(), (Calls{"child:Start", "killer", "child:OnDisable", "child:OnDestroy"}));
  EXPECT_EQ(engine_->scenes().listedCount(kUpdateHook), 1u);
}

}  // namespace
