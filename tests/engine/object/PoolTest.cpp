// Pooled instances for short effects, handing nodes over with AddChild, and who hears of a transform change.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/object/Loader.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "engine/time/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
/// Counts its hooks, as an effect's component would see them.
class PoolProbe : public Component {
 public:
  // In order of call. Take empties it, so each check sees just the hooks since the one before.
  std::vector<std::string> hooks;
  void Awake() override { hooks.push_back("Awake"); }
  void OnEnable() override { hooks.push_back("OnEnable"); }
  void Start() override { hooks.push_back("Start"); }
  void OnDisable() override { hooks.push_back("OnDisable"); }
  void OnDestroy() override { hooks.push_back("OnDestroy"); }
};
YORLA_TYPE(PoolProbe, Component);

using Hooks = std::vector<std::string>;
}  // namespace

class Pools : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UseTestData();
    scene_ = engine_->scenes().CreateScene("Race");
    prefab_ = Loader::GetPrefab("test/probe");
  }
  int Idle() const { return engine_->scenes().IdleCount(prefab_); }
  // Hands back the log and leaves an empty one in its place. The node must carry a PoolProbe, as
  // the pointer is not checked.
  static Hooks Take(Node* n) { return std::exchange(n->GetComponent<PoolProbe>()->hooks, {}); }

  Scene* scene_ = nullptr;
  Prefab* prefab_ = nullptr;
};

TEST_F(Pools, AnEffectGoesBackToItsPoolAfterItsTimeAndComesBackAsIfNew) {
  WarmPool(prefab_, 2);
  EXPECT_EQ(Idle(), 2);
  WarmPool(prefab_, 2);  // already that many: nothing more
  EXPECT_EQ(Idle(), 2);

  Node* fx = SpawnPooled(prefab_, {1, 2, 0}, 0.5f);
  // A Ref turns false once its node is destroyed, so it can later tell a node that went back to
  // the pool from one that is gone.
  Ref<Node> kept(fx);
  EXPECT_EQ(Idle(), 1);
  EXPECT_TRUE(fx->activeInHierarchy());
  EXPECT_EQ(fx->position(), Vec3(1, 2, 0));
  // The first three hooks come from warming, the last two from the spawn. Start is missing because
  // no frame has run yet.
  EXPECT_EQ(Take(fx), (Hooks{"Awake", "OnEnable", "OnDisable", "Awake", "OnEnable"}))
      << "warmed once at load, then woken as new by the spawn";
  // At 60 frames a second, 0.5 s is 30 frames, so after 29 the effect is still out. Start came in
  // the first of them.
  engine_->RunFrames(29);
  EXPECT_EQ(Take(fx), Hooks{"Start"});
  engine_->RunFrames(1);  // half a second: back in the pool, not destroyed
  EXPECT_TRUE(kept);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_EQ(Take(fx), Hooks{"OnDisable"});
  EXPECT_EQ(Idle(), 2);

  Node* again = SpawnPooled(prefab_, {3, 0, 0}, 0.5f);
  EXPECT_EQ(again, fx) << "the instance that came back last goes out first";
  EXPECT_EQ(again->position(), Vec3(3, 0, 0));
  engine_->Step(kManualFrame);
  // Start is there again although this instance had it in its first life: a spawn from the pool
  // resets that as well.
  EXPECT_EQ(Take(again), (Hooks{"Awake", "OnEnable", "Start"}));
}

TEST_F(Pools, AnEmptyPoolInstantiatesAndTheInstanceJoinsThePoolAfterwards) {
  // Nothing was warmed in this test, so both spawns have to create an instance, and neither counts
  // as idle while it is out.
  Node* a = SpawnPooled(prefab_, {}, 0.1f);
  Node* b = SpawnPooled(prefab_, {}, 0.1f);
  EXPECT_NE(a, b);
  EXPECT_EQ(Idle(), 0);
  // 0.1 s is 6 frames, after which both instances have come back.
  engine_->RunFrames(6);
  EXPECT_EQ(Idle(), 2);
  // Destroyed while idle (its scene unloaded, or by code): never handed out again.
  engine_->scenes().Destroy(a);
  // The count is read after a further step, once both destructions have gone through.
  engine_->scenes().Destroy(b);
  engine_->Step(kManualFrame);
  EXPECT_EQ(Idle(), 0);
  // Not compared with a or b: their memory may be used again, so an equal address would prove
  // nothing.
  Node* c = SpawnPooled(prefab_, {}, 0.1f);
  EXPECT_NE(c, nullptr);
  EXPECT_TRUE(c->activeInHierarchy());
}

TEST_F(Pools, AnInstanceDestroyedBeforeItsTimeIsNotKept) {
  // Held by a Ref, since the node dies during the test and a raw pointer could not be asked about
  // it afterwards.
  Ref<Node> fx(SpawnPooled(prefab_, {}, 0.5f));
  engine_->scenes().Destroy(fx.get());
  // One frame more than the 30 its time takes, so the moment of its return has passed and must not
  // have put the dead instance into the pool.
  engine_->RunFrames(31);
  EXPECT_FALSE(fx);
  EXPECT_EQ(Idle(), 0);
}

TEST(Ownership, AddChildHandsANodeOverAndSetParentOnlyMovesOwnedNodes) {
  Engine engine;
  Scene* scene = engine.scenes().CreateScene("S");
  Node* root = scene->CreateRoot("Root");
  root->SetPosition({5, 0, 0});
  auto made = std::make_unique<Node>("Made");
  made->SetLocalPosition({1, 0, 0});
  // The move leaves made empty, so the node is reached through the returned pointer from here on.
  Node* child = root->AddChild(std::move(made));
  EXPECT_EQ(child->parent(), root);
  EXPECT_EQ(child->scene(), scene);
  // The parent's 5 plus the local 1.
  EXPECT_EQ(child->position(), Vec3(6, 0, 0)) << "its local place is kept";
  EXPECT_EQ(scene->Find("Root/Made"), child);

  // Lives on the stack: a parent that took ownership of it would delete an object the scope also
  // destroys.
  Node loose("Loose");
  EXPECT_THROW(loose.SetParent(root), std::logic_error) << "a node that belongs to nothing is handed over, not adopted";
  // This would close a loop in the tree. The refused call must leave the tree as it was, because
  // the next step starts from child still being under root.
  EXPECT_THROW(root->SetParent(child), std::logic_error) << "not under its own child";
  child->SetParent(nullptr);  // to the scene's root, keeping its world place
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(child->position(), Vec3(6, 0, 0));
  EXPECT_EQ(scene->Find("Made"), child);
}

TEST(Transforms, WatchersHearTheirNodesAndParentsSettersOnly) {
  Engine engine;
  Scene* scene = engine.scenes().CreateScene("S");
  Node* chunk = scene->CreateRoot("Chunk");
  Node* spike = chunk->CreateChild("Spike");
  Node* sibling = chunk->CreateChild("Sibling");
  struct Counter : NodeWatcher {
    int moves = 0;
    uint8_t heard = 0;
    // Collects the flags of several calls with OR, so heard has to be cleared before each case,
    // while moves only grows and is compared with an earlier reading.
    void NodeChanged(uint8_t changes) override {
      ++moves;
      heard |= changes;
    }
  } watch;
  spike->AddWatcher(watch);
  // What the spike hears of each setter (a parent's turn or rescale moves it too), and whether the spike's own
  // version moves on.
  struct Case {
    const char* what;
    // A plain function pointer, which lambdas without captures convert to; the nodes therefore
    // come in as arguments.
    void (*change)(Node& chunk, Node& spike, Node& sibling);
    // 0 means that the watcher must not be called at all.
    uint8_t heard;
    bool own;
  };
  // The cases run in order on the same three nodes and each starts from what the last one left, so
  // a new case must set a value that differs from the current one to count as a change. The spike,
  // for example, is turned to 30 and later to 40.
  const Case cases[] = {
      {"a sibling moved",
       [](Node&, Node&, Node& s) {
         s.SetLocalPosition({1, 0, 0});
       },
       0, false},
      {"the chunk moved",
       [](Node& c, Node&, Node&) {
         c.SetPosition({0, 10, 0});
       },
       kMoved, false},
      {"the chunk turned", [](Node& c, Node&, Node&) { c.Rotate(5); }, kMoved | kTurned, false},
      {"the chunk rescaled",
       [](Node& c, Node&, Node&) {
         c.SetLocalScale({2, 2, 1});
       },
       kMoved | kRescaled, false},
      {"the spike moved",
       [](Node&, Node& s, Node&) {
         s.SetPosition({1, 2, 0});
       },
       kMoved, true},
      {"the spike turned", [](Node&, Node& s, Node&) { s.SetRotation(30); }, kTurned, true},
      {"the spike rescaled",
       [](Node&, Node& s, Node&) {
         s.SetLocalScale({2, 2, 1});
       },
       kRescaled, true},
      {"the spike turned and rescaled at once",
       [](Node&, Node& s, Node&) {
         // Two parts change in one call, yet the watcher must be called once, with both flags
         // together.
         s.SetLocalTransform(s.localPosition(), 40, {3, 3, 1});
       },
       kTurned | kRescaled, true},
      {"the spike set at once to what it is",
       [](Node&, Node& s, Node&) { s.SetLocalTransform(s.localPosition(), s.localRotation(), s.localScale()); }, 0,
       false},
  };
  for (const Case& c : cases) {
    const uint32_t version = spike->transformVersion();
    const int moves = watch.moves;
    watch.heard = 0;
    c.change(*chunk, *spike, *sibling);
    // Cast to int because gtest prints a uint8_t as a character.
    EXPECT_EQ(static_cast<int>(watch.heard), static_cast<int>(c.heard)) << c.what;
    EXPECT_EQ(watch.moves, moves + (c.heard ? 1 : 0)) << c.what;
    // Moves on by one for each effective setter of the spike itself, even when that changes two
    // parts. A parent's change leaves it alone, so an unchanged version does not mean an unchanged
    // world place.
    EXPECT_EQ(spike->transformVersion(), version + (c.own ? 1 : 0)) << c.what;
  }
  watch.heard = 0;
  spike->SetParent(sibling);  // a new parent may change every part of the world transform
  // Tests the one bit, as other flags may come with it.
  EXPECT_TRUE(watch.heard & kReparented);
  const int before = watch.moves;
  // The watcher is declared after the engine and so is destroyed before it; removing it leaves the
  // node nothing dead to call.
  spike->RemoveWatcher(watch);
  // A real move, from y = 10 to 0, of a node the spike still hangs below through the sibling: a
  // watcher still registered would hear it.
  chunk->SetPosition({0, 0, 0});
  EXPECT_EQ(watch.moves, before);
}
