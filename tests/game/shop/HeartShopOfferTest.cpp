/*
 * Checks the heart offer inside the out-of-hearts popup, from the catalogue to a finished
 * purchase. SetUp instantiates the prefab, gives the offer the fixture's model and opens the
 * popup. The tests then change that model through Catalogue and Hold, and read the outcome from
 * the offer, the popup, the recorded messages and the log.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/object/Loader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/popups/Popup.h"
#include "game/shop/HeartShopOffer.h"
#include "game/shop/ShopFixture.h"

using namespace YorlaAPI;

namespace {

/// The game's out-of-hearts popup on the test canvas, open, over the shop test's pseudo server.
class HeartShopOfferTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    engine::Node* n = engine::Instantiate(engine::Loader::GetPrefab("hearts/empty_hearts"), {}, 0, canvas_);
    offer_ = n->GetComponent<HeartShopOffer>();
    ASSERT_NE(offer_, nullptr);
    offer_->aPIModel = model_;
    popup_ = n->GetComponent<Popup>();
    Frames(1);
    popup_->Show();
    Seconds(0.3);
  }
  void Catalogue(const ShopItemList& items) { model_->SetItemGroupList(ShopManager::GroupItems(items)); }
  engine::Node& Offer() { return *offer_->offer; }
  engine::Button& BuyButton() { return *offer_->buyButton; }

  HeartShopOffer* offer_ = nullptr;
  Popup* popup_ = nullptr;
};

TEST_F(HeartShopOfferTest, OffersTheCataloguesHeartsForPearlsWithTheirAmountAndPrice) {
  // Id 1 alone is both of type "heart" and paid in pearls: id 2 costs an ad and id 3 is
  // "heart_free". It stands last, so picking the first heart entry would fail here.
  Catalogue({Entry(2, "heart", 5, "x 5", 1, "ad"), Entry(3, "heart_free", 0, "1 hr", 30, "pearl"),
             Entry(1, "heart", 5, "x 5", 500, "pearl")});
  ASSERT_NE(offer_->offered(), nullptr);
  EXPECT_EQ(offer_->offered()->id, 1);
  EXPECT_TRUE(Offer().activeSelf());
  EXPECT_EQ(offer_->caption->text, "Buy 5 hearts");
  EXPECT_EQ(offer_->price->GetComponentInChildren<engine::Text>()->text, "x 500");
  Catalogue({Entry(2, "heart", 5, "x 5", 1, "ad")});
  EXPECT_EQ(offer_->offered(), nullptr);
  EXPECT_FALSE(Offer().activeSelf()) << "a catalogue without hearts for pearls offers nothing";
}

TEST_F(HeartShopOfferTest, BuysTheHeartsWhileThePriceIsHeldAndThePopupShowsThemArrive) {
  Catalogue({Entry(1, "heart", 5, "x 5", 500, "pearl")});
  // One pearl below the price of 500. Buy is then called directly, because the button is not
  // interactable, to reach the refusal that gets logged.
  Hold(499);
  EXPECT_FALSE(BuyButton().interactable);
  offer_->Buy();
  Seconds(0.5);
  EXPECT_EQ(Logged("Not enough pearl"), 1);
  EXPECT_EQ(model_->heart->Value(), 0);
  EXPECT_TRUE(popup_->showingState.Value());

  // Hold replaces the whole state, with hearts back at 0. One purchase therefore leaves 0 + 5
  // hearts and 600 - 500 = 100 pearls.
  Hold(600);
  EXPECT_TRUE(BuyButton().interactable);
  BuyButton().OnPointerClick();
  BuyButton().OnPointerClick();  // a second tap while the server is asked buys nothing more
  Seconds(0.3);
  EXPECT_EQ(model_->heart->Value(), 5);
  EXPECT_EQ(model_->pearl->Value(), 100);
  EXPECT_EQ(Sent(CoreMessage::SUCCESS_PURCHASE_HEART), 1);
  EXPECT_EQ(Sent(CoreMessage::ACQUIRE_HEART), 1) << "a heart flies to the counter";
  Seconds(0.5);
  EXPECT_FALSE(popup_->showingState.Value()) << "the popup closes after the effect";
  EXPECT_FALSE(BuyButton().interactable) << "100 pearls are short of the next purchase";
}

}  // namespace
