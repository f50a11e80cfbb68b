/*
 * Tests the messages that follow a watched ad or a heart purchase in the heart popups. The fixture
 * keeps one listener on the message hub, which writes down the name of each message and, for item
 * messages, where the item flies from. The tests broadcast the answer an ad or the shop would give
 * and count the names that come back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/core/AcquireItemMessageArg.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/hearts/AcquiringHeartPopup.h"
#include "game/hearts/HeartPopupAdHandler.h"
#include "game/support/HomeFixture.h"

namespace {

/// The home fixture plus the message hub, with every message sent written down.
class HeartPopupTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    hub_ = core_->node().AddComponent<CoreMessageBroadcaster>();
    hub_->OnMessageReceived.Add(this, [this](CoreMessage m, const std::shared_ptr<CoreMessageArgument>& a) {
      sent_.push_back(std::string(ToString(m)));
      // The cast gives null for a missing or different argument, so sources_ grows with item
      // messages alone and its indexes do not match those of sent_.
      if (auto item = std::dynamic_pointer_cast<AcquireItemMessageArg>(a)) sources_.push_back(item->source);
    });
    Frames(1);
  }
  // The tests count right after this call without stepping a frame, so they rely on listeners
  // running before the broadcast returns.
  void AdDone(bool watched) {
    auto arg = std::make_shared<AdResultMessageArg>();
    arg->isSuccess = watched;
    hub_->BroadcastMessage(CoreMessage::WATCHING_AD_DONE, arg);
  }
  int Sent(const std::string& name) const { return static_cast<int>(std::count(sent_.begin(), sent_.end(), name)); }

  CoreMessageBroadcaster* hub_ = nullptr;
  std::vector<std::string> sent_;
  std::vector<engine::Vec3> sources_;
};

TEST_F(HeartPopupTest, OneWatchedAdRefillsOnceHoweverOftenTheButtonWasPressed) {
  auto* handler = canvas_->CreateChild("EmptyHearts")->AddComponent<HeartPopupAdHandler>();
  Frames(1);
  handler->WatchAd();
  handler->WatchAd();
  EXPECT_EQ(Sent("WATCH_AD_HEART_HOME"), 2);
  // Two requests went out but one refill is due: the second answer must find no subscription left.
  AdDone(true);
  AdDone(true);
  EXPECT_EQ(Sent("REFILL_HEARTS"), 1);
}

TEST_F(HeartPopupTest, AdNotWatchedToTheEndRefillsNothing) {
  auto* handler = canvas_->CreateChild("EmptyHearts")->AddComponent<HeartPopupAdHandler>();
  Frames(1);
  handler->WatchAd();
  AdDone(false);
  AdDone(true);  // the subscription took the first answer only
  EXPECT_EQ(Sent("REFILL_HEARTS"), 0);
}

TEST_F(HeartPopupTest, PurchasedHeartFliesFromTheSourceAndClosesOnlyAShowingPopup) {
  Popup* popup = MakePopup(canvas_, "HeartShop");
  engine::Node* source = popup->node().CreateChild("HeartIcon");
  source->SetPosition({120, 340, 0});
  auto* acquiring = popup->node().AddComponent<AcquiringHeartPopup>();
  acquiring->popupAttachedTo = popup;
  acquiring->source = source;
  popup->Show();  // a popup starts hidden: the component starts with its first opening
  Seconds(0.3);
  ASSERT_TRUE(acquiring->coreMessageSender);
  popup->Close();
  Seconds(0.3);
  hub_->BroadcastMessage(CoreMessage::SUCCESS_PURCHASE_HEART, nullptr);  // closed: nothing
  EXPECT_EQ(Sent("ACQUIRE_HEART"), 0);

  popup->Show();
  Seconds(0.3);
  hub_->BroadcastMessage(CoreMessage::SUCCESS_PURCHASE_PEARL, nullptr);
  EXPECT_EQ(Sent("ACQUIRE_HEART"), 0);
  hub_->BroadcastMessage(CoreMessage::SUCCESS_PURCHASE_HEART, nullptr);
  ASSERT_EQ(Sent("ACQUIRE_HEART"), 1);
  ASSERT_EQ(sources_.size(), 1u);
  EXPECT_FLOAT_EQ(sources_[0].x, source->position().x);
  EXPECT_FLOAT_EQ(sources_[0].y, source->position().y);
  // The popup closes with a delay: still showing 0.4 s after the purchase, gone at 0.4 + 0.2 = 0.6
  // s.
  Seconds(0.4);
  EXPECT_TRUE(popup->showingState.Value());
  Seconds(0.2);
  EXPECT_FALSE(popup->showingState.Value());
}

}  // namespace
