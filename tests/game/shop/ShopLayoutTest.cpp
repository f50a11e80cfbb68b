/*
 * Checks the geometry and reuse of the shop page's charts and tiles. Open sets the device
 * language, builds the page and its confirmation popup and links the two; Show then hands the
 * model a catalogue described by its group sizes alone. Expected positions are computed from sizes
 * read off the laid-out page, so the tests pin the layout rules and not the prefab's measurements.
 * Open has to come before Show, since it sets the shop the tests read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Loader.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "game/popups/Popup.h"
#include "game/shop/ItemEntry.h"
#include "game/shop/ItemGroupChart.h"
#include "game/shop/ShopFixture.h"
#include "game/shop/ShopMain.h"
#include "game/shop/ShopPopup.h"

using namespace YorlaAPI;

namespace {

/// The game's shop page prefab and its confirmation popup on the test canvas, wired as the screens wire them, laid out
/// from catalogues the test hands to the model.
class ShopLayout : public ShopTest {
 protected:
  void Open(engine::SystemLanguage language) {
    // The language is set before the page is instantiated, so the page never runs a frame under
    // another one.
    engine::Platform::Device().SetLanguageOverride(language);
    page_ = engine::Instantiate(engine::Loader::GetPrefab("shop/shop_page"), {}, 0, canvas_);
    shop_ = page_->Find("Viewport/Content")->GetComponent<ShopMain>();
    shop_->aPIModel = model_;
    engine::Node* popup = engine::Instantiate(engine::Loader::GetPrefab("shop/shop_popup"), {}, 0, canvas_);
    // The link goes both ways: the popup knows the shop, and the shop knows which popup to open on
    // a tap.
    popup->GetComponent<ShopPopup>()->shop = shop_;
    shop_->shopPopup = popup->GetComponent<Popup>();
    Frames(1);
  }
  /// Groups of the given sizes, named g0, g1, ...; entries have no detail and a quantity of 5.
  void Show(const std::vector<int>& sizes) {
    // Ids run on across groups: sizes {4, 1, 2} give ids 1 to 4, then 5, then 6 and 7. The list
    // goes to the model already grouped, without passing through ShopManager::GroupItems.
    auto groups = std::make_shared<ItemGroupList>();
    int id = 0;
    for (std::size_t g = 0; g < sizes.size(); ++g) {
      auto group = std::make_shared<ItemGroup>();
      group->group_name = 'g' + std::to_string(g);
      for (int i = 0; i < sizes[g]; ++i) group->item_list.push_back(Entry(++id, "heart", 5, "", 500, "pearl"));
      groups->push_back(group);
    }
    model_->SetItemGroupList(groups);
  }
  static engine::RectTransform& Rect(engine::Component* c) { return *c->GetComponent<engine::RectTransform>(); }

  engine::Node* page_ = nullptr;
  ShopMain* shop_ = nullptr;
};

TEST_F(ShopLayout, ChartsStackFromTheTopAndTilesWrapThreeToARow) {
  Open(engine::SystemLanguage::English);
  Show({4, 1, 2});
  ASSERT_EQ(shop_->itemGroupCharts.size(), 3u);
  ItemGroupChart& first = *shop_->itemGroupCharts[0];
  ASSERT_EQ(first.itemEntries.size(), 4u);
  const float g = first.gapBetweenEntries;
  const float nameHeight = first.groupNameRect->size().y;
  const float width = Rect(&first).size().x;
  // Three tiles and the two gaps between them fill the width. With a width of 320 and a gap of 10,
  // a tile is 100 wide and the outer columns sit at -110 and 110 from the middle one.
  const float w = (width - 2 * g) / 3;
  const float h = Rect(first.itemEntries[0].get()).size().y;
  EXPECT_NEAR(Rect(first.itemEntries[3].get()).size().x, w, 1e-3);
  // The fourth tile starts the second row under the first.
  const engine::Vec2 p0 = Rect(first.itemEntries[0].get()).anchoredPosition();
  const engine::Vec2 p2 = Rect(first.itemEntries[2].get()).anchoredPosition();
  const engine::Vec2 p3 = Rect(first.itemEntries[3].get()).anchoredPosition();
  EXPECT_NEAR(p0.x, -(w + g), 1e-3);
  EXPECT_NEAR(p2.x, w + g, 1e-3);
  // Going down from the top of the chart come a gap, the group name, another gap and half a tile,
  // which reaches the tile's centre. Downward is negative.
  EXPECT_NEAR(p0.y, -(h / 2 + 2 * g + nameHeight), 1e-3);
  EXPECT_NEAR(p3.x, p0.x, 1e-3);
  EXPECT_NEAR(p3.y, p0.y - (h + g), 1e-3);
  // Four tiles need two rows. Each row counts its tile height plus a gap, so there is a gap below
  // the last row as well.
  EXPECT_NEAR(first.GetHeight(), 2 * g + nameHeight + 2 * (h + g), 1e-3);
  EXPECT_NEAR(shop_->itemGroupCharts[1]->GetHeight(), 2 * g + nameHeight + (h + g), 1e-3);

  // The first chart starts 25 below the top and 10 follows each chart, the last included. After
  // the loop, -y is thus the height the page must have.
  float y = -25;
  for (auto& chart : shop_->itemGroupCharts) {
    EXPECT_NEAR(Rect(chart.get()).anchoredPosition().y, y, 1e-3);
    y -= chart->GetHeight() + 10;
  }
  EXPECT_NEAR(Rect(shop_).size().y, -y, 1e-3);
  EXPECT_FALSE(shop_->notice->node().activeSelf()) << "the notice is for Korean devices";
  EXPECT_EQ(first.groupName->text, "g0");
  // The entry's detail is empty, so this text can only come from its quantity of 5.
  EXPECT_EQ(first.itemEntries[3]->detail->text, "x 5");
  // Node names count from one, while the group names made by Show count from zero.
  EXPECT_EQ(first.itemEntries[3]->node().name, "ItemEntry4");
  EXPECT_EQ(shop_->itemGroupCharts[2]->node().name, "ItemGroupChart3");
}

TEST_F(ShopLayout, AShorterCatalogueHidesTheChartsAndTilesItNoLongerNeeds) {
  Open(engine::SystemLanguage::English);
  Show({4, 1});
  Show({2});
  // Charts and tiles from the longer catalogue stay in their lists and are merely deactivated.
  // Code that walks these lists must expect hidden members, and the height below must count one
  // row, not two.
  ASSERT_EQ(shop_->itemGroupCharts.size(), 2u);
  EXPECT_FALSE(shop_->itemGroupCharts[1]->node().activeSelf());
  ItemGroupChart& first = *shop_->itemGroupCharts[0];
  ASSERT_EQ(first.itemEntries.size(), 4u);
  EXPECT_TRUE(first.itemEntries[1]->node().activeSelf());
  EXPECT_FALSE(first.itemEntries[2]->node().activeSelf());
  EXPECT_FALSE(first.itemEntries[3]->node().activeSelf());
  const float h = Rect(first.itemEntries[0].get()).size().y;
  EXPECT_NEAR(first.GetHeight(),
              2 * first.gapBetweenEntries + first.groupNameRect->size().y + h + first.gapBetweenEntries, 1e-3);
}

TEST_F(ShopLayout, KoreanDevicesShowTheNoticeUnderTheLastChart) {
  Open(engine::SystemLanguage::Korean);
  Show({3});
  // For a chart 200 high this gives -235: the notice then sits at -255, and the page is 235 plus
  // the notice's height plus 40 high.
  const float chartsEnd = -25 - shop_->itemGroupCharts[0]->GetHeight() - 10;
  ASSERT_TRUE(shop_->notice->node().activeSelf());
  EXPECT_NEAR(shop_->notice->anchoredPosition().y, chartsEnd - 20, 1e-3);
  EXPECT_NEAR(Rect(shop_).size().y, -chartsEnd + shop_->notice->size().y + 40, 1e-3);
}

TEST_F(ShopLayout, ATileTapSelectsItsEntryAndOpensTheConfirmation) {
  Open(engine::SystemLanguage::English);
  Show({2});
  ItemEntry& second = *shop_->itemGroupCharts[0]->itemEntries[1];
  second.GetComponent<engine::Button>()->OnPointerClick();
  EXPECT_EQ(shop_->selectedItem.Value(), second.myItem);
  EXPECT_TRUE(shop_->shopPopup->showingState.Value());
  // Show builds new entries, while the reference to the tile stays usable because tiles are
  // reused. The second tap must select the new entry held in myItem.
  Show({2});  // laid out again: still one action per tile
  second.GetComponent<engine::Button>()->OnPointerClick();
  EXPECT_EQ(shop_->selectedItem.Value(), second.myItem);
}

TEST_F(ShopLayout, ASignShowsWhileTilesLieBelowTheViewAndGoesAtTheEnd) {
  Open(engine::SystemLanguage::English);
  engine::Node* sign = page_->Find("MoreBelow");
  auto* scroll = page_->Find("Viewport")->GetComponent<engine::ScrollRect>();
  ASSERT_NE(sign, nullptr);
  Show({2});
  Frames(1);
  EXPECT_FALSE(sign->activeSelf()) << "everything fits";
  Show({3, 3, 3, 3});
  Frames(1);
  EXPECT_TRUE(sign->activeSelf()) << "the last charts lie below the view";
  // Moving the content by hand goes past the end, so Clamp is called to bring it back into range
  // before the sign is read a frame later.
  Rect(shop_).SetAnchoredPosition({0, 5000});  // dragged far up: the scroll view stops at the last row
  scroll->Clamp();
  Frames(1);
  EXPECT_FALSE(sign->activeSelf()) << "scrolled to the end";
  Rect(shop_).SetAnchoredPosition({0, 0});
  Frames(1);
  EXPECT_TRUE(sign->activeSelf()) << "back at the top";
}

}  // namespace
