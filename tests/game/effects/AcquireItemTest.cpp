/*
 * Checks the icons that fly from where an item was gained to its counter in the top banner. An
 * ACQUIRE_HEART or ACQUIRE_PEARL message goes through the hub to the handler, which takes an idle
 * icon of that kind from its pool, or makes one when the pool is empty; the icon bursts, flies,
 * shrinks and ends up back in the pool. The tests send messages, let time pass and then look at
 * pools, positions and scales. The curve's middle point is tested without an engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/object/Loader.h"
#include "engine/ui/Button.h"
#include "game/core/AcquireItemMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/effects/AcquireItemAnimation.h"
#include "game/effects/AcquireItemEventHandler.h"
#include "game/effects/ItemAcquiringButton.h"
#include "game/support/HomeFixture.h"

using engine::Vec3;

namespace {

engine::Prefab Icon(const std::string& name) {
  return engine::Prefab{"test/" + name,
                        {{"name", name},
                         {"components",
                          {{{"type", "RectTransform"}},
                           {{"type", "Image"}},
                           {{"type", "AcquireItemAnimation"}, {"myImage", "ref:#Image"}}}}}};
}

/// The top banner's two counters and the handler with its heart and pearl icons, on the home test's canvas.
class AcquireItems : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    hub_ = core_->node().AddComponent<CoreMessageBroadcaster>();
    heartCounter_ = Counter("HeartCounter", {100, 40});
    pearlCounter_ = Counter("PearlCounter", {-100, 40});
    engine::Node* n = canvas_->CreateChild("Effects");
    n->AddComponent<engine::RectTransform>();
    handler_ = n->AddComponent<AcquireItemEventHandler>();
    // The handler is given plain pointers to the prefabs, so both are members of the fixture and
    // not locals of SetUp: pools can still grow after SetUp has returned.
    handler_->heartAnimation = &heartIcon_;
    handler_->pearlAnimation = &pearlIcon_;
    handler_->heartDestination = heartCounter_;
    handler_->pearlDestination = pearlCounter_;
    // The links are set before this first frame; once it has run, each pool holds its first idle
    // icon.
    Frames(1);
  }
  engine::RectTransform* Counter(const std::string& name, engine::Vec2 fromTop) {
    engine::Node* n = canvas_->CreateChild(name);
    auto* r = n->AddComponent<engine::RectTransform>();
    // Both anchors sit at the middle of the canvas's top edge and y grows upwards, so a distance
    // down from the top is negated: {100, 40} becomes the anchored position (100, -40).
    r->SetAnchors({0.5f, 1}, {0.5f, 1});
    r->SetSizeDelta({80, 80});
    r->SetAnchoredPosition({fromTop.x, -fromTop.y});
    return r;
  }
  void Acquire(CoreMessage m, Vec3 from) {
    hub_->BroadcastMessage(m, std::make_shared<AcquireItemMessageArg>()->SetSource(from));
  }
  static float Distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

  engine::Prefab heartIcon_ = Icon("HeartIcon");
  engine::Prefab pearlIcon_ = Icon("PearlIcon");
  CoreMessageBroadcaster* hub_ = nullptr;
  engine::RectTransform* heartCounter_ = nullptr;
  engine::RectTransform* pearlCounter_ = nullptr;
  AcquireItemEventHandler* handler_ = nullptr;
};

TEST_F(AcquireItems, PoolsGrowOnlyWhenEveryIconOfTheKindIsFlying) {
  EXPECT_EQ(handler_->heartIcons(), 1);
  EXPECT_EQ(handler_->pearlIcons(), 1);
  // All three come without a frame between them: the first takes the idle icon, the second and
  // third find the pool empty and add one each, so 1 becomes 3.
  for (int i = 0; i < 3; ++i) Acquire(CoreMessage::ACQUIRE_HEART, {360, 640, 0});
  EXPECT_EQ(handler_->heartIcons(), 3);
  EXPECT_TRUE(handler_->heartAnimationPool.empty());
  Seconds(2);
  EXPECT_EQ(handler_->heartAnimationPool.size(), 3u);

  // Two at a time from then on reuse the idle icons; the pearls' pool never grew.
  for (int round = 0; round < 3; ++round) {
    Acquire(CoreMessage::ACQUIRE_HEART, {360, 640, 0});
    Acquire(CoreMessage::ACQUIRE_HEART, {360, 640, 0});
    Acquire(CoreMessage::ACQUIRE_PEARL, {360, 640, 0});
    Seconds(2);
  }
  EXPECT_EQ(handler_->heartIcons(), 3);
  EXPECT_EQ(handler_->pearlIcons(), 1);
  EXPECT_EQ(handler_->heartAnimationPool.size(), 3u);
  EXPECT_EQ(handler_->node().children().size(), 4u);
}

TEST_F(AcquireItems, OtherMessagesPlayNothing) {
  // ACQUIRE_HEART only marks the second round and is never sent. Round one gives
  // SUCCESS_PURCHASE_HEART to both handler and hub; round two gives USE_HEART to the handler and
  // SUCCESS_PURCHASE_PEARL to the hub.
  for (CoreMessage m : {CoreMessage::SUCCESS_PURCHASE_HEART, CoreMessage::ACQUIRE_HEART}) {
    handler_->HandleMessage(m == CoreMessage::ACQUIRE_HEART ? CoreMessage::USE_HEART : m, nullptr);
    hub_->BroadcastMessage(m == CoreMessage::ACQUIRE_HEART ? CoreMessage::SUCCESS_PURCHASE_PEARL : m, nullptr);
  }
  EXPECT_EQ(handler_->heartAnimationPool.size(), 1u);
  EXPECT_EQ(handler_->pearlAnimationPool.size(), 1u);
}

TEST_F(AcquireItems, AnIconBurstsAtTheSourceLandsInItsCounterAndTheCounterPulses) {
  // Taken before the message, because the icon leaves the pool while it flies.
  AcquireItemAnimation* icon = handler_->heartAnimationPool.front().get();
  const Vec3 from{200, 300, 0};
  const Vec3 to = heartCounter_->node().position();
  Acquire(CoreMessage::ACQUIRE_HEART, from);
  EXPECT_TRUE(icon->myImage->enabled());
  Seconds(AcquireItemAnimation::kPopupSeconds);
  EXPECT_LT(Distance(icon->node().position(), from), 0.5f);
  EXPECT_GT(icon->node().localScale().x, 2.5f) << "burst out towards scale 3";
  Seconds(AcquireItemAnimation::kFlightSeconds + 0.05);
  EXPECT_LT(Distance(icon->node().position(), to), 0.5f);
  EXPECT_FLOAT_EQ(heartCounter_->node().localScale().x, 1.f) << "the counter waits for the icon to shrink away";
  // The flight time cancels out: since the message, kPopupSeconds + kShrinkSeconds + 0.3 s have
  // now passed.
  Seconds(AcquireItemAnimation::kShrinkSeconds - AcquireItemAnimation::kFlightSeconds + 0.25);
  EXPECT_GT(heartCounter_->node().localScale().x, 1.2f) << "then pulses";
  Seconds(0.7);
  EXPECT_FLOAT_EQ(heartCounter_->node().localScale().x, 1.f);
  EXPECT_FALSE(icon->myImage->enabled());
}

// The middle point is the midpoint plus bend times the line turned a quarter left, so the sideways
// step grows with the distance. From (2, 2, 4) to (2, 12, 0) the line is (0, 10), turned (-10, 0);
// a bend of 0.1 moves the midpoint (2, 7, 2) to (1, 7, 2). A negative bend goes to the other side.
TEST(AcquireItemPath, TheMiddlePointLeavesTheLineSidewaysByTheBend) {
  struct Case {
    Vec3 from, to;
    float bend;
    Vec3 middle;
  };
  for (const Case& c : {Case{{0, 0, 0}, {10, 0, 0}, 0.f, {5, 0, 0}}, Case{{0, 0, 0}, {10, 0, 0}, 0.3f, {5, 3, 0}},
                        Case{{0, 0, 0}, {10, 0, 0}, -0.3f, {5, -3, 0}}, Case{{2, 2, 4}, {2, 12, 0}, 0.1f, {1, 7, 2}}}) {
    const Vec3 m = AcquireItemAnimation::MiddlePoint(c.from, c.to, c.bend);
    EXPECT_NEAR(m.x, c.middle.x, 1e-4);
    EXPECT_NEAR(m.y, c.middle.y, 1e-4);
    EXPECT_NEAR(m.z, c.middle.z, 1e-4);
  }
}

TEST_F(AcquireItems, AButtonWithBothFlagsSendsAHeartAndAPearlFromItsOwnPlace) {
  engine::Node* b = canvas_->CreateChild("Gift");
  auto* rect = b->AddComponent<engine::RectTransform>();
  rect->SetSizeDelta({100, 100});
  rect->SetAnchoredPosition({50, -200});
  b->AddComponent<engine::Button>();
  auto* gift = b->AddComponent<ItemAcquiringButton>();
  gift->heart = gift->pearl = true;
  std::vector<std::pair<CoreMessage, Vec3>> got;
  hub_->OnMessageReceived.Add(this, [&](CoreMessage m, const std::shared_ptr<CoreMessageArgument>& arg) {
    // The cast to a reference throws on another argument type, so a wrong argument cannot pass
    // unnoticed.
    got.emplace_back(m, dynamic_cast<AcquireItemMessageArg&>(*arg).source);
  });
  Frames(1);
  b->GetComponent<engine::Button>()->OnPointerClick();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, CoreMessage::ACQUIRE_HEART);
  EXPECT_EQ(got[1].first, CoreMessage::ACQUIRE_PEARL);
  EXPECT_LT(Distance(got[0].second, b->position()), 1e-3f);
  EXPECT_LT(Distance(got[1].second, b->position()), 1e-3f);
  // The handler heard the same two messages, so each pool's single icon is now in the air.
  EXPECT_TRUE(handler_->heartAnimationPool.empty());
  EXPECT_TRUE(handler_->pearlAnimationPool.empty());
}

}  // namespace
