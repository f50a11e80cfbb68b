/*
 * Checks when the engine calls a component's hooks, and how long nodes, references and routines
 * live. Most tests build a small scene, advance it by hand with Step or RunFrames, and compare
 * what was recorded with the exact order expected. The recording components write through one
 * global pointer that the fixture aims at its own list. Frames last 1/60 s of game time, so waits
 * given in seconds turn into exact frame counts.
 */
#include <gtest/gtest.h>

#include "engine/object/Scene.h"
#include "engine/object/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Null outside a running test, in which case Record drops the call.
std::vector<std::string>* g_calls = nullptr;

class Recorder : public Component {
 public:
  // On an active node Awake and OnEnable run inside AddComponent, before the caller can set an id,
  // so they are recorded under this default.
  std::string id = "r";
  void Record(const std::string& hook) {
    if (g_calls) g_calls->push_back(id + ":" + hook);
  }
  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void Update() override { Record("Update"); }
  void LateUpdate() override { Record("LateUpdate"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }
};

class Thrower : public Component {
 public:
  int updates = 0;
  void Update() override {
    ++updates;
    throw std::out_of_range("index 3");
  }
};

class Counter : public Component {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};
}  // namespace

class Lifecycle : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls = &calls;
  }
  void TearDown() override {
    // Cleared before the base class tears down, so hooks that run from there on are not recorded
    // and no pointer to this fixture's list outlives it.
    g_calls = nullptr;
    EngineTest::TearDown();
  }
  std::vector<std::string> calls;
};

TEST_F(Lifecycle, HooksRunInFrameOrder) {
  Scene* s = engine_->scenes().CreateScene("S");
  Node* n = s->CreateRoot("A");
  n->AddComponent<Recorder>();
  engine_->Step(kManualFrame);
  engine_->Step(kManualFrame);
  // The second frame repeats only Update and LateUpdate: Start runs once.
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate", "r:Update",
                                             "r:LateUpdate"}));
}

TEST_F(Lifecycle, InactiveNodeAwakesWhenFirstActivated) {
  Scene* s = engine_->scenes().CreateScene("S");
  Node* parent = s->CreateRoot("P");
  parent->SetActive(false);
  Node* child = parent->CreateChild("C");
  // The node is active itself, but its parent is not, so even Awake has to wait.
  child->AddComponent<Recorder>();
  engine_->Step(kManualFrame);
  EXPECT_TRUE(calls.empty());
  parent->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  parent->SetActive(false);
  parent->SetActive(true);
  // Awake belongs to the first activation only. Hiding and showing the node again gives just
  // OnDisable and OnEnable.
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:OnDisable", "r:OnEnable"}));
}

namespace {
// Hides its node as soon as it is created, the way a popup starts hidden.
class HidesOnAwake : public Recorder {
 public:
  void Awake() override {
    Record("Awake");
    // Takes effect within this call: components already enabled get their OnDisable before Awake
    // returns.
    node().SetActive(false);
  }
};
}  // namespace

TEST_F(Lifecycle, ANodeHiddenByAHookOfItsOwnActivatesTheRestWhenShown) {
  // The node is built while its scene is unloaded, then activated the way a scene load does it.
  auto root = std::make_unique<Node>("Popup");
  // Nothing wakes while the node is outside a scene, so the ids are in place before the first hook
  // is recorded.
  root->AddComponent<Recorder>()->id = "before";
  root->AddComponent<HidesOnAwake>()->id = "hider";
  root->AddComponent<Recorder>()->id = "after";
  root->CreateChild("Label")->AddComponent<Recorder>()->id = "child";
  Scene* s = engine_->scenes().CreateScene("S");
  Node* n = s->AddRoot(std::move(root));
  engine_->scenes().ActivateNew(*n);
  engine_->Step(kManualFrame);
  EXPECT_FALSE(n->activeSelf());
  // The hider stops the activation halfway. It gets no OnEnable itself, "after" and "child" are
  // not woken at all, and the step adds no Start because the node is hidden.
  EXPECT_EQ(calls, (std::vector<std::string>{"before:Awake", "before:OnEnable", "hider:Awake", "before:OnDisable"}));
  calls.clear();
  n->SetActive(true);
  // Showing the node finishes what was cut short. The first two have had their Awake and only get
  // OnEnable; the other two get both hooks.
  EXPECT_EQ(calls, (std::vector<std::string>{"before:OnEnable", "hider:OnEnable", "after:Awake", "after:OnEnable",
                                             "child:Awake", "child:OnEnable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredAndRefsReadNullAfterwards) {
  Scene* s = engine_->scenes().CreateScene("S");
  Node* n = s->CreateRoot("A");
  auto* r = n->AddComponent<Recorder>();
  Ref<Recorder> ref(r);
  Ref<Node> nodeRef(n);
  engine_->Step(kManualFrame);
  calls.clear();
  engine_->scenes().Destroy(n);
  EXPECT_TRUE(ref);  // still there until the end of the frame
  engine_->Step(kManualFrame);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(nodeRef);
  // The step after Destroy gives neither Update nor LateUpdate, only the two closing hooks.
  EXPECT_EQ(calls, (std::vector<std::string>{"r:OnDisable", "r:OnDestroy"}));
  EXPECT_EQ(s->Find("A"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameTime) {
  Scene* s = engine_->scenes().CreateScene("S");
  Ref<Node> n(s->CreateRoot("Fx"));
  engine_->scenes().Destroy(n.get(), 0.5f);
  // 0.5 s is 30 frames of 1/60 s, so the node must outlast 29 frames and go in the 30th.
  engine_->RunFrames(29);
  EXPECT_TRUE(n);
  engine_->RunFrames(1);
  EXPECT_FALSE(n);
}

TEST_F(Lifecycle, ThrowingHookIsLoggedWithNamesAndFrameGoesOn) {
  Scene* s = engine_->scenes().CreateScene("S");
  Node* a = s->CreateRoot("Bad");
  a->AddComponent<Thrower>();
  // Created after the throwing node and so updated after it. It reaches two updates only if the
  // exception is caught around the single hook and not around the whole frame.
  auto* c = s->CreateRoot("Good")->AddComponent<Counter>();
  engine_->RunFrames(2);
  EXPECT_EQ(c->updates, 2);
  ASSERT_FALSE(log_.lines.empty());
  EXPECT_EQ(log_.lines[0].level, LogLevel::Error);
  EXPECT_NE(log_.lines[0].text.find("Bad"), std::string::npos);
  EXPECT_NE(log_.lines[0].text.find("index 3"), std::string::npos);
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  Scene* s = engine_->scenes().CreateScene("S");
  struct Spawner : Component {
    Counter* made = nullptr;
    void Update() override {
      // Made once, in the middle of a frame. The child's first Update comes in the next frame, so
      // its count reads 0 and then 1.
      if (!made) made = node().CreateChild("Child")->AddComponent<Counter>();
    }
  };
  auto* sp = s->CreateRoot("Spawner")->AddComponent<Spawner>();
  engine_->Step(kManualFrame);
  ASSERT_NE(sp->made, nullptr);
  EXPECT_EQ(sp->made->updates, 0);
  engine_->Step(kManualFrame);
  EXPECT_EQ(sp->made->updates, 1);
}

TEST_F(Lifecycle, WorldTransformFollowsParents) {
  Scene* s = engine_->scenes().CreateScene("S");
  Node* p = s->CreateRoot("P");
  p->SetLocalPosition({10, 0, 0});
  p->SetLocalRotation(90);
  p->SetLocalScale({2, 2, 1});
  Node* c = p->CreateChild("C");
  c->SetLocalPosition({1, 0, 0});
  // Scale, then rotation, then translation: (1, 0) doubles to (2, 0), turns by 90 degrees to (0,
  // 2) and moves to (10, 2).
  EXPECT_NEAR(c->position().x, 10, 1e-5);
  EXPECT_NEAR(c->position().y, 2, 1e-5);
  // Sets a world position, which has to be carried back through the parent's transform. Here that
  // takes a local position of (0, 5).
  c->SetPosition({0, 0, 0});
  EXPECT_NEAR(c->position().x, 0, 1e-5);
  EXPECT_NEAR(c->position().y, 0, 1e-5);
}

// ---- Routines ----

namespace {
class RoutineUser : public Component {
 public:
  std::vector<std::string> log;
  Routine Steps() {
    log.push_back("begin");
    co_await NextFrame();
    log.push_back("frame");
    co_await WaitSeconds(1.0);
    log.push_back("second");
    // The predicate reads a member through this, so the component has to live as long as the wait.
    co_await WaitUntil([this] { return go; });
    log.push_back("until");
  }
  bool go = false;
};
}  // namespace

TEST_F(Lifecycle, RoutineWaitsFrameSecondsAndCondition) {
  Scene* s = engine_->scenes().CreateScene("S");
  auto* o = s->CreateRoot("R")->AddComponent<RoutineUser>();
  engine_->Step(kManualFrame);  // time now 1/60
  o->StartRoutine(o->Steps());
  EXPECT_EQ(o->log, (std::vector<std::string>{"begin"}));
  engine_->Step(kManualFrame);
  EXPECT_EQ(o->log.back(), "frame");
  // The wait begins in the second frame. After 59 more frames it must still hold, and the 60th
  // must end it, so rounding in the clock may shift it neither way.
  engine_->RunFrames(59);
  EXPECT_EQ(o->log.back(), "frame");
  engine_->RunFrames(1);  // exactly 60 frames of 1/60 after the wait began
  EXPECT_EQ(o->log.back(), "second");
  engine_->RunFrames(3);
  EXPECT_EQ(o->log.back(), "second");
  o->go = true;
  engine_->Step(kManualFrame);
  EXPECT_EQ(o->log.back(), "until");
}

TEST_F(Lifecycle, RoutineEndsWithItsOwner) {
  Scene* s = engine_->scenes().CreateScene("S");
  Node* n = s->CreateRoot("R");
  auto* o = n->AddComponent<RoutineUser>();
  o->StartRoutine(o->Steps());
  EXPECT_EQ(RoutineScheduler::Instance().Count(), 1u);
  engine_->scenes().Destroy(n);
  // Destroy only queues the node. The routine has to leave the scheduler along with its owner,
  // although its own wait would have let it continue.
  engine_->RunFrames(2);
  EXPECT_EQ(RoutineScheduler::Instance().Count(), 0u);
}

namespace {
/// What a predicate captures; the test watches whether anything still holds it.
struct Watched {
  bool ready = false;
};

class UntilUser : public Component {
 public:
  // Weak, so that watching the object does not keep it alive.
  std::weak_ptr<Watched> held;
  Routine Waits(std::shared_ptr<Watched> w) {
    held = w;
    {
      // This copy dies with the block and the parameter is reset after it. From then on only a
      // copy kept by the waiting machinery could hold the object.
      auto ready = [w] { return w->ready; };
      co_await WaitUntil(ready);
    }
    w.reset();
    // Keeps the routine running, so the object's release cannot be put down to the routine having
    // ended.
    co_await WaitSeconds(10);
  }
};
}  // namespace

TEST_F(Lifecycle, RoutineDropsItsPredicateOnceResumed) {
  Scene* s = engine_->scenes().CreateScene("S");
  auto* o = s->CreateRoot("R")->AddComponent<UntilUser>();
  auto watched = std::make_shared<Watched>();
  // The shared pointer is moved into the routine, so the test reaches the object through this
  // plain one. It is valid only while the routine holds the object, which the check on held
  // confirms before the write.
  Watched* seen = watched.get();
  o->StartRoutine(o->Waits(std::move(watched)));
  engine_->RunFrames(2);
  ASSERT_FALSE(o->held.expired());
  seen->ready = true;
  engine_->Step(kManualFrame);
  // Still running, and the body has let go of its object: the predicate's copy went with the wait it served.
  EXPECT_EQ(RoutineScheduler::Instance().Count(), 1u);
  EXPECT_TRUE(o->held.expired());
}

TEST_F(Lifecycle, StoppedRoutineNeverResumes) {
  Scene* s = engine_->scenes().CreateScene("S");
  auto* o = s->CreateRoot("R")->AddComponent<RoutineUser>();
  auto h = o->StartRoutine(o->Steps());
  // Stopped while it waits for the next frame. "begin" was already logged when the routine
  // started, and three frames add nothing to it.
  o->StopRoutine(h);
  engine_->RunFrames(3);
  EXPECT_EQ(o->log, (std::vector<std::string>{"begin"}));
}
