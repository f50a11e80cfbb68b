/*
 * Checks that engine-wide state lives in a context, so engines can follow one another or run side
 * by side without sharing anything. The first tests cover the context itself: slots made on
 * demand, their order of destruction, and which context is current. The later ones fill engines
 * with routines, tweens, timers, physics and assets, then check what a new or neighbouring engine
 * sees. Static calls act on the current context, so a test must open a scope to reach an engine
 * that is not the newest.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/context/Context.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/math/Random.h"
#include "engine/object/Asset.h"
#include "engine/object/Loader.h"
#include "engine/object/Node.h"
#include "engine/object/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/Platform.h"
#include "engine/rx/FrameScheduler.h"
#include "engine/rx/FrameStreams.h"
#include "engine/sdk/Sdks.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/time/WallClock.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

// ---- the context's slots -----------------------------------------------------------------------------------------

std::vector<std::string>* g_journal = nullptr;
// Lets First's destructor tell whether the context that owns it is current while it goes.
const Context* g_owner = nullptr;

struct First {
  ~First() { g_journal->push_back(&Context::Current() == g_owner ? "First goes in its context" : "First goes"); }
};
struct Late {
  ~Late() { g_journal->push_back("Late goes"); }
};
struct Second {
  // Reaches a slot its context has not made yet while it goes.
  ~Second() {
    g_journal->push_back("Second goes");
    Context::Current().Get<Late>();
  }
};

// First is made before Second, so Second goes first. Its destructor creates Late, now the newest
// slot, which therefore goes before First. The journal must be set whenever one of these objects
// is destroyed.
TEST(Context, SlotsAreMadeOnFirstUseAndGoInReverseOrderWithTheirContextCurrent) {
  std::vector<std::string> journal;
  g_journal = &journal;
  {
    Context context;
    g_owner = &context;
    // Find only looks; Get is what creates the slot.
    EXPECT_EQ(context.Find<First>(), nullptr);
    First& first = context.Get<First>();
    EXPECT_EQ(&context.Get<First>(), &first) << "one per context";
    EXPECT_EQ(context.Find<First>(), &first);
    {
      Context other;
      EXPECT_NE(&other.Get<First>(), &first) << "every context has its own";
    }
    // The inner context's First has already gone. It was not in g_owner, hence the plain wording,
    // and the entry is cleared so the final check sees only the outer context.
    ASSERT_EQ(journal, std::vector<std::string>{"First goes"});
    journal.clear();
    context.Get<Second>();
    EXPECT_NE(&Context::Current(), &context) << "made, not current";
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"Second goes", "Late goes", "First goes in its context"}));
  g_journal = nullptr;
}

// The default of 0 shows an untouched context; the test writes 2 in one engine and 1 in the other
// to tell them apart.
struct Mark {
  int n = 0;
};

TEST(Context, TheCurrentOneIsTheScopesElseTheNewestEnginesElseTheProcesss) {
  Context& process = Context::Process();
  ASSERT_EQ(&Context::Current(), &process) << "no engine, no scope";
  EXPECT_EQ(Engine::Current(), nullptr);
  auto a = std::make_unique<Engine>();
  EXPECT_EQ(&Context::Current(), &a->context());
  auto b = std::make_unique<Engine>();
  EXPECT_EQ(Engine::Current(), b.get()) << "the newest";
  Context::Here<Mark>().n = 2;
  {
    Context::Scope use(a->context());
    EXPECT_EQ(Engine::Current(), a.get());
    EXPECT_EQ(SceneManager::Current(), &a->scenes());
    EXPECT_EQ(Context::Here<Mark>().n, 0) << "the cached lookup follows the switch";
    Context::Here<Mark>().n = 1;
  }
  EXPECT_EQ(Engine::Current(), b.get()) << "back after the scope";
  EXPECT_EQ(Context::Here<Mark>().n, 2);
  EXPECT_EQ(&Context::Here<Mark>(), &b->context().Get<Mark>());
  b.reset();
  EXPECT_EQ(Engine::Current(), a.get()) << "the one made before takes over";
  b = std::make_unique<Engine>();
  {
    Context::Scope use(a->context());
    // The context that the scope would return to is destroyed inside it, so leaving the scope must
    // fall back to an engine that is still alive.
    b.reset();
    EXPECT_EQ(Engine::Current(), a.get());
  }
  EXPECT_EQ(Engine::Current(), a.get()) << "the scope's previous one is gone: the newest live one";
  b = std::make_unique<Engine>();
  a.reset();
  EXPECT_EQ(Engine::Current(), b.get()) << "an older engine going leaves the newest current";
  b.reset();
  EXPECT_EQ(&Context::Current(), &process);
  EXPECT_EQ(SceneManager::Current(), nullptr);
}

// ---- engines ------------------------------------------------------------------------------------------------------

struct Settings : Asset {
  int value = 0;
};

/// Uses what a scene uses: a routine, a tween, a scheduled timer, Update, and the engine it runs in.
class Probe : public Component {
 public:
  int updates = 0;
  bool waited = false, timed = false;
  bool alwaysItsEngine = true;
  Engine* engine = nullptr;

  // Runs in the first frame, not when the probe is added, so the engine recorded here is the one
  // current during that frame.
  void Start() override {
    engine = Engine::Current();
    StartRoutine(Wait());
    tween::LocalMoveTo(node(), {1, 0, 0}, 1.f);
    // The callback captures this, so AddTo ties the subscription to the probe's lifetime.
    rx::Timer(0.5).Subscribe([this] { timed = true; }).AddTo(this);
  }
  void Update() override {
    ++updates;
    // Once false it stays false, so a single frame run under the wrong engine is enough to fail
    // the test.
    alwaysItsEngine = alwaysItsEngine && Engine::Current() == engine;
  }

 private:
  Routine Wait() {
    co_await WaitSeconds(0.25);
    waited = true;
  }
};

/// A scene with a probe and a body in its own physics world, made in `engine` whether it is current or not.
Probe* Populate(Engine& engine, const std::string& scene) {
  // Without the scope, filling an older engine would create its objects while the newest one is
  // current.
  Context::Scope use(engine.context());
  // The world is installed before the body is added, so that the body has this engine's world to
  // join.
  PhysicsWorld::Install(engine);
  Node* root = engine.scenes().CreateScene(scene)->CreateRoot("Probe");
  root->AddComponent<Rigidbody2D>();
  return root->AddComponent<Probe>();
}

TEST(Engines, ANewEngineStartsCleanAfterOneThatUsedEverything) {
  StderrMute quiet;
  // Read before SetDataDir changes it, for comparison with what the fresh engine reports.
  const std::string dataDir = DataDir();
  {
    Engine used;
    Probe* probe = Populate(used, "Used");
    AssetDatabase::Instance().Create<Settings>("test/settings")->value = 7;
    SetDataDir("/nonexistent/data");
    Platform::Reset().prefs->SetInt("runs", 1);
    Sdks::Attribution().StartSdk("key");
    WallClock::Advance(3600);
    Time::SetTimeScale(2);
    rx::FrameScheduler::Instance().After(60, [] {});
    Input::SetTouch(true, {10, 20});
    // Five frames at double speed are about 0.17 s of game time, short of the routine's 0.25 s and
    // the tween's 1 s. The assertions that follow prove the engine is really in use when it goes;
    // otherwise the checks on the fresh one could pass for nothing.
    used.RunFrames(5);
    ASSERT_EQ(probe->updates, 5);
    ASSERT_EQ(RoutineScheduler::Instance().Count(), 1u);
    ASSERT_GT(tween::TweenManager::Instance().ActiveCount(), 0u);
    ASSERT_EQ(PhysicsWorld::Current()->bodyCount(), 1);
    ASSERT_EQ(Input::touchCount(), 1);
  }

  Engine fresh;
  EXPECT_TRUE(fresh.scenes().scenes().empty());
  EXPECT_EQ(SceneManager::Current(), &fresh.scenes());
  EXPECT_EQ(PhysicsWorld::Current(), nullptr);
  EXPECT_TRUE(AssetDatabase::Instance().Loaded().empty());
  EXPECT_EQ(RoutineScheduler::Instance().Count(), 0u);
  EXPECT_EQ(tween::TweenManager::Instance().ActiveCount(), 0u);
  EXPECT_EQ(rx::FrameScheduler::Instance().PendingCount(), 0u);
  EXPECT_EQ(rx::FrameScheduler::Instance().Now(), 0);
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::time(), 0);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(DataDir(), dataDir);
  EXPECT_TRUE(SdkCallLog::Calls().empty());
  EXPECT_FALSE(Sdks::Attribution().started());
  EXPECT_EQ(Platform::Prefs().GetInt("runs", 0), 0) << "the fakes went with their engine";
  // The margin allows for the time between the two clock reads while still exposing a leftover
  // Advance.
  EXPECT_LT(std::chrono::abs(WallClock::Now() - std::chrono::system_clock::now()), std::chrono::minutes(1));
}

TEST(Engines, SideBySideEachFrameRunsOnlyItsOwnEngine) {
  Engine a;
  Engine b;
  Probe* inA = Populate(a, "A");
  Probe* inB = Populate(b, "B");
  {
    Context::Scope use(a.context());
    AssetDatabase::Instance().Create<Settings>("test/settings")->value = 1;
  }
  b.RunFrames(1);  // b's probe starts: its routine, tween and timer wait in b
  // 40 frames are about 0.67 s: past the routine's 0.25 s and the timer's 0.5 s, and over halfway
  // through the 1 s tween.
  a.RunFrames(40);
  EXPECT_EQ(inA->updates, 40);
  EXPECT_EQ(inA->engine, &a);
  EXPECT_TRUE(inA->alwaysItsEngine);
  EXPECT_TRUE(inA->waited && inA->timed);
  EXPECT_GT(inA->node().localPosition().x, 0.5f);
  EXPECT_EQ(inB->updates, 1) << "a's frames run nothing of b's";
  EXPECT_FALSE(inB->waited || inB->timed);
  EXPECT_LT(inB->node().localPosition().x, 0.05f);

  // Between frames the newest engine is current, and sees only its own.
  EXPECT_EQ(Engine::Current(), &b);
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_EQ(a.scenes().GetScene("B"), nullptr);
  EXPECT_EQ(b.scenes().GetScene("A"), nullptr);
  // The settings asset was created in a's context, so b's database stays empty although both use
  // the same path.
  EXPECT_TRUE(AssetDatabase::Instance().Loaded().empty());
  PhysicsWorld* worldOfB = PhysicsWorld::Current();
  {
    Context::Scope use(a.context());
    EXPECT_EQ(Time::frameCount(), 40);
    EXPECT_NE(PhysicsWorld::Current(), worldOfB);
    EXPECT_EQ(AssetDatabase::Instance().Load<Settings>("test/settings")->value, 1);
  }

  // Brings b to 20 frames, enough for its 0.25 s routine but not for its 0.5 s timer. a's 40
  // frames added nothing to b's clocks.
  b.RunFrames(19);
  EXPECT_EQ(inB->updates, 20);
  EXPECT_EQ(inB->engine, &b);
  EXPECT_TRUE(inB->alwaysItsEngine);
  EXPECT_TRUE(inB->waited);
  EXPECT_FALSE(inB->timed) << "b's own time: a third of a second";
  EXPECT_EQ(inA->updates, 40);
}

TEST(Engines, AnEngineDrawsFromACopyOfTheProcesssRandomSource) {
  // No engine exists yet, so this seeds the process's own source.
  Random::Seed(99);
  std::vector<int> first, second;
  for (auto* draws : {&first, &second}) {
    // Being the newest engine, it is current for the draws below, and its source is discarded at
    // the end of each round.
    Engine engine;
    for (int i = 0; i < 5; ++i) draws->push_back(Random::Range(0, 1000));
  }
  EXPECT_EQ(first, second) << "seeded before the engine: both start where the process's source stands";
  std::vector<int> process;
  // With both engines gone these draws come from the process's source, which still stands where
  // the seed left it.
  for (int i = 0; i < 5; ++i) process.push_back(Random::Range(0, 1000));
  EXPECT_EQ(process, first) << "and the engines' draws did not move it";
}

TEST(Engines, HostServicesInstalledBeforeTheEngineAreItsOwnUnlessItInstallsOthers) {
  StderrMute quiet;
  MemoryPreferenceStore host;
  // Only the pointer is kept, so host has to outlive its use by the platform.
  Platform::SetPrefs(&host);
  {
    Engine engine;
    Platform::Prefs().SetInt("launches", 1);
    EXPECT_EQ(host.GetInt("launches", 0), 1) << "the program's store, installed before the engine";
    // The engine's new store takes the 2 while host still holds 1, and host is in use again once
    // the engine is gone.
    Platform::Reset().prefs->SetInt("launches", 2);
    EXPECT_EQ(host.GetInt("launches", 0), 1) << "fakes installed while the engine runs are the engine's";
  }
  EXPECT_EQ(&Platform::Prefs(), &host);
  // Removes the pointer to host before host is destroyed at the end of the test.
  Platform::Reset();
}

}  // namespace
