/*
 * Checks how items are chosen before a race and how a purchase is announced. The ItemChoice tests
 * put counts into the model with Hold, tap the popup's items, and follow the choice through the
 * flags in the game config and the selection marks. The two ShopTest cases need no item popup: one
 * ties a pair of toggles to the same config flags, the other feeds purchase events straight to the
 * announcement popup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Toggle.h"
#include "game/core/SpriteSet.h"
#include "game/popups/EventPopup.h"
#include "game/shop/ItemPopup.h"
#include "game/shop/ItemPurchasedPopup.h"
#include "game/shop/ItemToggle.h"
#include "game/shop/ShopFixture.h"

using namespace YorlaAPI;

namespace {

/// The item popup before a race, with its two offers for an ad.
class ItemChoice : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    Popup* p = MakePopup(canvas_, "ItemPopup");
    items_ = p->node().AddComponent<ItemPopup>();
    items_->aPIModel = model_;
    items_->gameConfig = config_;
    items_->boosterEA = Label(p->node(), "BoosterEA");
    items_->shieldEA = Label(p->node(), "ShieldEA");
    items_->boosterSelected = p->node().CreateChild("BoosterSelected");
    items_->shieldSelected = p->node().CreateChild("ShieldSelected");
    // The offers are popups of their own, separate from the item popup. The fixture keeps pointers
    // to both so that a test can tell which one opened.
    items_->boosterPopup = boosterOffer_ = MakePopup(canvas_, "BoosterAd");
    items_->shieldPopup = shieldOffer_ = MakePopup(canvas_, "ShieldAd");
    p->Show();
    Frames(1);
  }
  static engine::Text* Label(engine::Node& parent, const std::string& name) {
    engine::Node* n = parent.CreateChild(name);
    n->AddComponent<engine::RectTransform>();
    return n->AddComponent<engine::Text>();
  }
  ItemPopup* items_ = nullptr;
  Popup* boosterOffer_ = nullptr;
  Popup* shieldOffer_ = nullptr;
};

TEST_F(ItemChoice, AHeldItemIsSwitchedForTheRaceAndAMissingOneIsOfferedForAnAd) {
  // The arguments run pearls, hearts, shields, boosters: no shield and two boosters, so one item
  // can be switched and the other has to be offered.
  Hold(0, 5, /*shield*/ 0, /*booster*/ 2);
  EXPECT_EQ(items_->boosterEA->text, "2");
  EXPECT_EQ(items_->shieldEA->text, "0");
  EXPECT_FALSE(items_->boosterSelected->activeSelf());

  items_->TapBooster();
  EXPECT_TRUE(config_->playerUsingBooster);
  EXPECT_TRUE(items_->boosterSelected->activeSelf());
  items_->TapBooster();
  EXPECT_FALSE(config_->playerUsingBooster);
  EXPECT_FALSE(items_->boosterSelected->activeSelf());

  // With a count of 0 the tap must leave the config flag alone and open the shield's own offer,
  // not the booster's.
  items_->TapShield();
  EXPECT_FALSE(config_->playerUsingShield);
  EXPECT_TRUE(shieldOffer_->showingState.Value());
  EXPECT_FALSE(boosterOffer_->showingState.Value());
}

TEST_F(ItemChoice, AChosenItemThatIsSpentMeanwhileIsNoLongerChosen) {
  Hold(0, 5, 1, 1);
  items_->TapShield();
  ASSERT_TRUE(config_->playerUsingShield);
  // The new state takes the shield count from 1 to 0 without another tap. The choice has to follow
  // the model, or the config would still ask for a shield the player no longer holds.
  Hold(0, 5, 0, 1);
  EXPECT_EQ(items_->shieldEA->text, "0");
  EXPECT_FALSE(config_->playerUsingShield);
  EXPECT_FALSE(items_->shieldSelected->activeSelf());
}

TEST_F(ShopTest, ItemTogglesStartFromTheConfigurationAndWriteBackToIt) {
  // Set before the toggles exist, so that the first frame has one true flag and one false flag to
  // copy. Different values also show up a mix-up between the two toggles.
  config_->playerUsingShield = true;
  engine::Node* n = canvas_->CreateChild("Toggles");
  auto* toggles = n->AddComponent<ItemToggle>();
  toggles->gameConfig = config_;
  for (const char* name : {"Booster", "Shield"}) {
    engine::Node* t = n->CreateChild(name);
    t->AddComponent<engine::RectTransform>();
    (std::string(name) == "Booster" ? toggles->usingBooster : toggles->usingShield) = t->AddComponent<engine::Toggle>();
  }
  Frames(1);
  EXPECT_FALSE(toggles->usingBooster->isOn());
  EXPECT_TRUE(toggles->usingShield->isOn());
  // Both toggles flip from their starting value, so neither expectation below can pass on a flag
  // that was simply left as it was.
  toggles->usingBooster->SetIsOn(true);
  toggles->usingShield->SetIsOn(false);
  EXPECT_TRUE(config_->playerUsingBooster);
  EXPECT_FALSE(config_->playerUsingShield);
}

TEST_F(ShopTest, APurchaseAnnouncementShowsTheItemAndWhatWasGained) {
  auto* set = engine::AssetDatabase::Instance().Create<SpriteSet>("shop/test_purchased");
  const std::vector<const engine::Sprite*> sprites = {
      engine::Sprite::Get("icons/shield"), engine::Sprite::Get("icons/booster"), engine::Sprite::Get("icons/clock")};
  // A plain item is looked up by its type. Free hearts have a tag made of type and detail,
  // "heart_free_1 hr", and the entry below spells its detail " 1 hr ", so the outer spaces must be
  // dropped before the lookup.
  const std::vector<std::string> tags = {"shield", "booster", "heart_free_1 hr"};
  for (std::size_t i = 0; i < tags.size(); ++i) set->taggedSpriteList.push_back({tags[i], sprites[i]});
  Popup* p = MakePopup(canvas_, "Purchased");
  auto* content = p->node().AddComponent<ItemPurchasedPopup>();
  content->itemPurchasedImageSet = set;
  content->itemImage = p->node().GetComponent<engine::Image>();
  content->description = p->popupMessage;
  struct Case {
    std::shared_ptr<ShopItem> item;
    std::string description;
    const engine::Sprite* image;
  };
  // The booster has an empty detail yet reads "BOOSTER X 1", so the number comes from the
  // quantity. The cases depend on their order: the last expects the clock sprite only because the
  // free hearts before it left it there.
  const std::vector<Case> cases = {
      {Entry(1, "shield", 3, "x 3", 10, "pearl"), "SHIELD X 3", sprites[0]},
      {Entry(2, "booster", 1, "", 0, "ad"), "BOOSTER X 1", sprites[1]},
      {Entry(3, "heart_free", 0, " 1 hr ", 500, "pearl"), "ENJOY FREE HEART!", sprites[2]},
      {Entry(4, "heart", 5, "x 5", 500, "pearl"), "unchanged", sprites[2]},  // hearts are never announced
  };
  for (const Case& c : cases) {
    // The text is reset for each case while the image is not. An event that is ignored therefore
    // shows as "unchanged" text beside the previous sprite.
    content->description->text = "unchanged";
    content->ReflectEvent(ItemPurchasedEventPopup(c.item));
    EXPECT_EQ(content->description->text, c.description) << c.item->item_type;
    EXPECT_EQ(content->itemImage->sprite, c.image) << c.item->item_type;
  }
}

}  // namespace
