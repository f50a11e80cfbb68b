/*
 * Loads scenes, assets and prefabs from test data and checks the live objects that come out: field
 * values, references, overrides, wired events and error texts. The reflected types at the top
 * supply the names such data may use, since each registration lists the fields and methods open to
 * it, while unlisted counters record what ran. A test loads a scene or instantiates a prefab,
 * finds nodes by path, fetches components by type and compares. References are checked for where
 * they resolve: in the scene, in the prefab, or in the instance that was made from it.
 */
#include <gtest/gtest.h>

#include "engine/object/Loader.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneEvent.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
enum class TestMode { SLOW, FAST };
}
// The anonymous namespace is closed before this, because a template can only be specialized in a
// namespace that encloses it. The names stand in enumerator order: FAST has the value 1 and
// names[1] is "FAST".
template <>
struct engine::EnumNames<TestMode> {
  static constexpr std::array<const char*, 2> names = {"SLOW", "FAST"};
};

namespace {
class TestConfig : public Asset {
 public:
  float speed = 0;
  std::vector<int> levels;
  Color tint;
  TestMode mode = TestMode::SLOW;
  // Left out of the registration below, so it counts hook calls and is no field for data to set.
  int enables = 0;
  void OnEnable() override { ++enables; }
  void Reflect(Reflector& r) override;
};
YORLA_TYPE(TestConfig, Asset, speed, levels, tint, mode);

class TestHolder : public Component {
 public:
  std::string label;
  TestConfig* config = nullptr;
  Ref<TestHolder> other;
  Ref<Node> self;
  std::vector<Ref<TestHolder>> list;
  SceneEvent onFire;
  int bumps = 0;
  void Bump() { ++bumps; }
  void Add(int n) { bumps += n; }
  void Reflect(Reflector& r) override;
};
// Bump takes no argument and Add takes an int, so wired calls of both shapes can be tested. The
// count they change is not registered as a field.
YORLA_TYPE(TestHolder, Component, label, config, other, self, list, onFire)
    .Method("Bump", &TestHolder::Bump)
    .Method("Add", &TestHolder::Add);

// A base that data may name in references and method calls but never create, and a type derived from it.
class TestBase : public Component {
 public:
  int depth = 0;
  int pings = 0;
  void Ping() { ++pings; }
  void Reflect(Reflector& r) override;

 protected:
  // Protected, so outside code cannot construct the base while TestLeaf still can. The BadAbstract
  // case expects a load that tries to create one to fail.
  TestBase() = default;
};
YORLA_TYPE(TestBase, Component, depth).Method("Ping", &TestBase::Ping);

class TestLeaf : public TestBase {
 public:
  Ref<TestBase> peer;
  std::string note_;  // written "note", as a private member would be
  void Reflect(Reflector& r) override;
};
// Lists only what the leaf adds; depth and Ping reach it through the base named here.
YORLA_TYPE(TestLeaf, TestBase, peer, note_);

}  // namespace

class LoaderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UseTestData();
  }
};

TEST_F(LoaderTest, BuildsSceneWithAssetsRefsAndPrefabOverrides) {
  Scene* s = engine_->scenes().LoadScene("Loader");
  Node* root = s->Find("Root");
  // An ASSERT ends the test here, where an EXPECT would go on and dereference null.
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag, "Player");
  EXPECT_EQ(root->layer(), 8);
  EXPECT_EQ(root->localScale(), Vec3(2, 2, 2));
  auto* h = root->GetComponent<TestHolder>();
  ASSERT_NE(h->config, nullptr);
  EXPECT_FLOAT_EQ(h->config->speed, 2.5f);
  EXPECT_EQ(h->config->levels, (std::vector<int>{0, 1, 2}));
  // An alpha of 128 out of 255 is about 0.502, which a float cannot hold exactly, hence the
  // tolerance.
  EXPECT_NEAR(h->config->tint.a, 128 / 255.f, 1e-6);
  EXPECT_EQ(h->config->mode, TestMode::FAST);
  EXPECT_EQ(h->config->enables, 1);
  EXPECT_EQ(h->other->label, "inner");
  ASSERT_EQ(h->list.size(), 2u);
  EXPECT_EQ(h->list[1]->label, "second");

  Node* pair = s->Find("PairA");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->tag, "Pair");
  EXPECT_EQ(pair->position(), Vec3(0, 5, 0));
  auto* ph = pair->GetComponent<TestHolder>();
  EXPECT_EQ(ph->other->label, "overridden");  // the prefab's own ref resolved inside the prefab
  // The reference to itself must lead to the node made for this scene, not to the prefab it was
  // made from.
  EXPECT_EQ(ph->self.get(), pair);
  auto* child = pair->Find("Child")->GetComponent<TestHolder>();
  EXPECT_EQ(child->other->label, "second");  // the override's ref resolved in the scene

  // Assets are shared: a second reference gets the same instance.
  EXPECT_EQ(AssetDatabase::Instance().Load<TestConfig>("test/config"), h->config);
}

TEST_F(LoaderTest, SceneEventCallsWiredMethodsThenListeners) {
  Scene* s = engine_->scenes().LoadScene("Loader");
  auto* h = s->Find("Root")->GetComponent<TestHolder>();
  auto* second = s->Find("Second")->GetComponent<TestHolder>();
  int heard = 0;
  // The listener copies the count at the moment it is called. If it ran before the wired methods,
  // heard would stay 0 while bumps still ended at 6.
  h->onFire.AddListener(nullptr, [&] { heard = second->bumps; });
  h->onFire.Invoke();
  EXPECT_EQ(second->bumps, 6);
  EXPECT_EQ(heard, 6);
  // Find must return inactive nodes too, since its result is used here without a null check.
  EXPECT_FALSE(s->Find("Root/Inner")->activeSelf());
}

TEST_F(LoaderTest, InstantiatePlacesAndActivates) {
  engine_->scenes().CreateScene("Main");
  Node* parent = engine_->scenes().GetScene("Main")->CreateRoot("Parent");
  parent->SetLocalPosition({0, 10, 0});
  // The place is given in world space: under a parent at (0, 10, 0), the point (3, 12, 0) means a
  // local (3, 2, 0). Taken as local, it would put y at 22.
  Node* n = Instantiate(Loader::GetPrefab("test/pair"), {3, 12, 0}, 90, parent);
  EXPECT_EQ(n->parent(), parent);
  EXPECT_NEAR(n->position().x, 3, 1e-5);
  EXPECT_NEAR(n->position().y, 12, 1e-5);
  EXPECT_NEAR(n->rotation(), 90, 1e-5);
  EXPECT_EQ(n->GetComponent<TestHolder>()->other->label, "child");
}

TEST_F(LoaderTest, DerivedTypeReadsItsBaseAndAnswersToIt) {
  Scene* s = engine_->scenes().LoadScene("Derived");
  auto* a = s->Find("A")->GetComponent<TestLeaf>();
  auto* b = s->Find("B")->GetComponent<TestLeaf>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->depth, 2);  // the base's field, read through the derived type
  EXPECT_EQ(b->depth, 3);
  EXPECT_EQ(a->note_, "a");
  EXPECT_EQ(a->peer.get(), b);  // "ref:B#TestBase" finds the derived component
  // B's event is wired to the component on A, so the count to look at is a's.
  s->Find("B")->GetComponent<TestHolder>()->onFire.Invoke();
  EXPECT_EQ(a->pings, 1);  // the base's method, called on the derived type
  EXPECT_TRUE(TypeRegistry::Instance().IsA("TestLeaf", "TestBase"));
  EXPECT_FALSE(TypeRegistry::Instance().IsA("TestBase", "TestLeaf"));
}

TEST_F(LoaderTest, PrefabInstancesInsideAPrefabTakeTheirOwnPlacesAndOverrides) {
  engine_->scenes().CreateScene("Main");
  // The checks on Left and Right use local values, so the 10 in x given to the outer node does not
  // show in Left's (-1, 2, 0).
  Node* nest = Instantiate(Loader::GetPrefab("test/nest"), {10, 0, 0});
  Node* left = nest->Find("Left");
  Node* right = nest->Find("Right");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->localPosition(), Vec3(-1, 2, 0));
  EXPECT_EQ(left->localScale(), Vec3(2, 3, 1));  // a two-number scale keeps z at 1
  EXPECT_EQ(left->tag, "Pair");                  // what the instance does not set comes from the prefab
  EXPECT_NEAR(right->localRotation(), 90, 1e-5);

  auto* l = left->GetComponent<TestHolder>();
  auto* r = right->GetComponent<TestHolder>();
  EXPECT_EQ(l->label, "prefab");
  EXPECT_EQ(l->other.get(),
            left->Find("Child")->GetComponent<TestHolder>());  // each instance's own refs stay inside it
  EXPECT_EQ(l->self.get(), left);
  EXPECT_EQ(r->self.get(), right);
  EXPECT_EQ(r->label, "right");
  EXPECT_EQ(r->other.get(), l);  // an override's ref reads in the prefab that holds the instance
  EXPECT_EQ(right->Find("Child")->GetComponent<TestHolder>()->label, "right child");
  EXPECT_EQ(nest->GetComponent<TestHolder>()->other->label, "right child");  // a ref into an instance

  // Overrides change the instance only: the prefab itself is as written.
  Node* plain = Instantiate(Loader::GetPrefab("test/pair"));
  // Made after the overrides were applied above: had "right" or "right child" been written into
  // the shared prefab, these two would show it.
  EXPECT_EQ(plain->GetComponent<TestHolder>()->label, "prefab");
  EXPECT_EQ(plain->Find("Child")->GetComponent<TestHolder>()->label, "child");
}

TEST_F(LoaderTest, BadDataNamesFileAndField) {
  struct Case {
    const char* scene;
    // Only a part of the message; the name of the scene's file is checked separately for each
    // case.
    const char* mustContain;
  } cases[] = {
      {"BadType", "unknown type \"NoSuchType\""},
      {"BadAbstract", "type \"TestBase\" is abstract"},
      {"BadField", "unknown field \"lable\""},
      {"BadRef", "no node \"Nowhere\""},
      {"BadMethod", "has no method \"Nope\""},
      {"BadAsset", "test/missing.json: cannot be read"},
      {"BadJson", "malformed JSON"},
      {"BadOverride", "unknown field \"lable\""},
      {"NoSuchScene", "NoSuchScene.json: cannot be read"},
  };
  for (auto& c : cases) {
    try {
      engine_->scenes().LoadScene(c.scene);
      // Reached only when the load did not throw. It records a failure without ending the test, so
      // the remaining cases still run.
      ADD_FAILURE() << c.scene << " loaded";
    } catch (const LoadError& e) {
      std::string what = e.what();
      // The scene's file must be named even when the trouble lies elsewhere: for BadAsset the text
      // has to hold both BadAsset.json and test/missing.json.
      EXPECT_NE(what.find(std::string(c.scene) + ".json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.mustContain), std::string::npos) << what;
    }
    EXPECT_EQ(engine_->scenes().GetScene(c.scene), nullptr) << "a broken scene must not stay half-loaded";
  }
}
