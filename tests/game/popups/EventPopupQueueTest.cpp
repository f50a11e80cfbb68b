/*
 * Checks how queued announcements turn into popups on the home screen. A record goes into queue_,
 * the handler takes the one at the head, shows the popup that matches its kind, and removes the
 * record when that popup closes. Filling turns the record into a text the tests can compare. Time
 * is stepped by frames and seconds, so the tests fix the half second delay as well as the order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/SceneManager.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupContent.h"
#include "game/popups/EventPopupHandler.h"
#include "game/rules/Tier.h"
#include "game/support/HomeFixture.h"

using namespace engine;

namespace {

/// A filled popup's contents: writes what it was handed into the popup's message line.
class Filling : public EventPopupContent {
 public:
  // Tries the record kinds one after another and builds a text from the fields of the one that
  // matches. A kind not listed here leaves the text empty but still counts as a fill.
  void ReflectEvent(const EventPopup& record) override {
    std::string text;
    if (auto* l = dynamic_cast<const LevelUpEventPopup*>(&record))
      text = "level " + std::to_string(l->level_before) + " to " + std::to_string(l->level_after);
    else if (auto* t = dynamic_cast<const TierUpEventPopup*>(&record))
      text = std::string(::ToString(t->tier)) + " " + t->reward;
    else if (auto* i = dynamic_cast<const ItemPurchasedEventPopup*>(&record))
      text = "bought " + i->itemPurchased->detail;
    else if (auto* d = dynamic_cast<const TutorialDoneEventPopup*>(&record))
      text = "earned " + std::to_string(d->pearls);
    // Needs a Popup on the same node, which is why Filled makes the popup first and adds the
    // Filling to it.
    GetComponent<Popup>()->SetMessage(text);
    ++fills;
  }
  int fills = 0;
};

class Announcements : public HomeTest {
 protected:
  // All six popups are assigned before the first frame, so the handler has them when it starts.
  // Legend and review are bare popups without a Filling.
  void SetUp() override {
    HomeTest::SetUp();
    handlerNode_ = canvas_->CreateChild("Handler");
    handler_ = handlerNode_->AddComponent<EventPopupHandler>();
    levelup_ = Filled("LevelUp");
    tierup_ = Filled("TierUp");
    item_ = Filled("Item");
    handler_->levelupPopup = levelup_;
    handler_->tierupPopup = tierup_;
    handler_->itemPurchasedPopup = item_;
    handler_->legendPopup = legend_ = MakePopup(canvas_, "Legend");
    handler_->tutorialPoup = tutorial_ = Filled("Tutorial");
    handler_->reviewRequestPopup = review_ = MakePopup(canvas_, "Review");
  }
  Filling* Filled(const std::string& name) {
    Popup* p = MakePopup(canvas_, name);
    return p->node().AddComponent<Filling>();
  }
  static bool Shows(Popup* p) { return p->showingState.Value(); }
  static bool Shows(Filling* f) { return Shows(f->GetComponent<Popup>()); }
  static std::string Message(Filling* f) { return f->GetComponent<Popup>()->popupMessage->text; }
  static std::shared_ptr<ItemPurchasedEventPopup> Purchase(const std::string& detail) {
    auto item = std::make_shared<YorlaAPI::ShopItem>();
    item->detail = detail;
    return std::make_shared<ItemPurchasedEventPopup>(item);
  }

  Node* handlerNode_ = nullptr;
  EventPopupHandler* handler_ = nullptr;
  Filling *levelup_ = nullptr, *tierup_ = nullptr, *item_ = nullptr;
  Filling* tutorial_ = nullptr;
  Popup *legend_ = nullptr, *review_ = nullptr;
};

// A null record is not stored, so three Enqueue calls leave two records. Peek and Dequeue on an
// empty queue return null instead of failing.
TEST(EventPopupQueueRecords, FirstInFirstOut) {
  EventPopupQueue q;
  EXPECT_FALSE(q.isNotEmpty());
  EXPECT_EQ(q.Peek(), nullptr);
  EXPECT_EQ(q.Dequeue(), nullptr);
  auto a = std::make_shared<LegendEventPopup>();
  auto b = std::make_shared<TutorialDoneEventPopup>();
  q.Enqueue(a);
  q.Enqueue(nullptr);
  q.Enqueue(b);
  EXPECT_EQ(q.count(), 2u);
  EXPECT_EQ(q.Peek(), a);
  EXPECT_EQ(q.Dequeue(), a);
  EXPECT_EQ(q.Dequeue(), b);
  EXPECT_FALSE(q.isNotEmpty());
}

TEST_F(Announcements, RecordsQueuedDuringARaceShowInOrderFromHalfASecondAfterTheStart) {
  queue_->Enqueue(std::make_shared<LevelUpEventPopup>(Tier::WOOD, Tier::WOOD, 3, 4));
  queue_->Enqueue(std::make_shared<TierUpEventPopup>(Tier::STONE, 1, "HEART x5"));
  Frames(1);  // the handler starts
  // 29 frames have run after this step and 31 after the next, which brackets the half second at 60
  // frames a second.
  Frames(28);
  EXPECT_FALSE(Shows(levelup_));
  Frames(2);
  ASSERT_TRUE(Shows(levelup_));
  EXPECT_EQ(Message(levelup_), "level 3 to 4");
  EXPECT_FALSE(Shows(tierup_));
  EXPECT_EQ(queue_->count(), 2u);  // the shown record stays at the head
  Seconds(2);
  EXPECT_FALSE(Shows(tierup_));
  // Close reports the change before it returns, and the handler answers by removing the head and
  // showing the next record, so no frame is needed before the checks.
  levelup_->GetComponent<Popup>()->Close();
  // The next one at once, without the half second.
  EXPECT_TRUE(Shows(tierup_));
  EXPECT_EQ(Message(tierup_), "STONE HEART x5");
  EXPECT_EQ(queue_->count(), 1u);
  tierup_->GetComponent<Popup>()->Close();
  EXPECT_FALSE(queue_->isNotEmpty());
}

TEST_F(Announcements, EachKindGoesToItsOwnPopup) {
  struct Case {
    std::shared_ptr<EventPopup> record;
    Popup* popup;
  } cases[] = {
      {std::make_shared<LevelUpEventPopup>(Tier::WOOD, Tier::STONE, 9, 1), levelup_->GetComponent<Popup>()},
      {std::make_shared<TierUpEventPopup>(Tier::BRONZE, 1, "HEART x5"), tierup_->GetComponent<Popup>()},
      {Purchase("x 5"), item_->GetComponent<Popup>()},
      {std::make_shared<LegendEventPopup>(), legend_},
      {std::make_shared<TutorialDoneEventPopup>(30), tutorial_->GetComponent<Popup>()},
      {std::make_shared<ReviewRequestEventPopup>(), review_},
  };
  Frames(1);
  for (auto& c : cases) {
    queue_->Enqueue(c.record);
    Seconds(0.6);
    ASSERT_TRUE(Shows(c.popup)) << c.popup->node().name;
    for (auto& other : cases) EXPECT_EQ(Shows(other.popup), other.popup == c.popup) << other.popup->node().name;
    c.popup->Close();
    // Lets the closing animation end before the next record comes.
    Seconds(0.3);
  }
  // Six records but four fills, because legend and review have no Filling.
  EXPECT_EQ(levelup_->fills + tierup_->fills + item_->fills + tutorial_->fills, 4);
}

TEST_F(Announcements, APurchaseDuringATierUpWaitsForItsClose) {
  Frames(1);
  queue_->Enqueue(std::make_shared<TierUpEventPopup>(Tier::GOLD, 1, "HEART x5"));
  Seconds(0.6);
  ASSERT_TRUE(Shows(tierup_));
  queue_->Enqueue(Purchase("x 5"));
  Seconds(2);
  EXPECT_FALSE(Shows(item_));
  tierup_->GetComponent<Popup>()->Close();
  EXPECT_TRUE(Shows(item_));
  EXPECT_EQ(Message(item_), "bought x 5");
}

// The second record is shown from inside the Close of the first, on the popup that is just
// closing. The pending hide must lose against the new show, otherwise the node would go inactive
// with the second purchase still at the head of the queue.
TEST_F(Announcements, TwoPurchasesInARowKeepTheSamePopupOpenWithTheSecond) {
  Frames(1);
  queue_->Enqueue(Purchase("x 5"));
  queue_->Enqueue(Purchase("1 hr"));
  Seconds(0.6);
  Popup* p = item_->GetComponent<Popup>();
  ASSERT_TRUE(Shows(p));
  p->Close();
  Seconds(1);
  EXPECT_TRUE(p->node().activeSelf());
  EXPECT_TRUE(Shows(p));
  EXPECT_EQ(p->node().localScale(), Vec3(1, 1, 1));
  EXPECT_EQ(Message(item_), "bought 1 hr");
  p->Close();
  Seconds(0.3);
  EXPECT_FALSE(p->node().activeSelf());
  EXPECT_FALSE(queue_->isNotEmpty());
}

TEST_F(Announcements, AnEventQueuedIntoAnEmptyQueueShowsHalfASecondLater) {
  // The handler sits idle with an empty queue first, so the delay is shown to count from the
  // Enqueue and not from the handler's start.
  Seconds(3);
  queue_->Enqueue(std::make_shared<LegendEventPopup>());
  Frames(29);
  EXPECT_FALSE(Shows(legend_));
  Frames(2);
  EXPECT_TRUE(Shows(legend_));
}

TEST_F(Announcements, LeavingTheScreenWhileOneShowsKeepsItsRecordForNextTime) {
  queue_->Enqueue(std::make_shared<LegendEventPopup>());
  Seconds(0.6);
  ASSERT_TRUE(Shows(legend_));
  // Takes the handler and the popups down together, since they are children of the canvas. Being
  // destroyed is not a close, so the record is not removed.
  engine_->scenes().Destroy(canvas_);
  Seconds(1);
  EXPECT_EQ(queue_->count(), 1u);
}

TEST_F(Announcements, AKindWithoutItsPopupIsDroppedWithAnErrorAndTheNextStillShows) {
  handler_->legendPopup = nullptr;
  queue_->Enqueue(std::make_shared<LegendEventPopup>());
  queue_->Enqueue(std::make_shared<TutorialDoneEventPopup>());
  Seconds(0.6);
  EXPECT_TRUE(Shows(tutorial_));
  // The legend record left without a close; the tutorial record stays because its popup is
  // showing.
  EXPECT_EQ(queue_->count(), 1u);
  EXPECT_TRUE(log_.Contains("Handler (EventPopupHandler): legendPopup is not set; the announcement is dropped"));
}

TEST_F(Announcements, ADestroyedHandlerShowsNothing) {
  Frames(1);
  queue_->Enqueue(std::make_shared<LegendEventPopup>());
  // Ten frames are well inside the half second, so the handler goes while its wait is still
  // running. The canvas and the legend popup stay alive.
  Frames(10);
  engine_->scenes().Destroy(handlerNode_);
  Seconds(1);
  EXPECT_FALSE(Shows(legend_));
  EXPECT_EQ(queue_->count(), 1u);
}

}  // namespace
