/*
 * Feeds capsule counts to a four-slot fever gauge and checks its fill and lit slots, then checks
 * the banner height for screens around the size steps.
 */
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "game/race/FeverUI.h"
#include "support/EngineFixture.h"

class FeverGaugeTest : public EngineTest {};

TEST_F(FeverGaugeTest, FourSlotGaugeFollowsTheCapsuleCount) {
  auto* scene = engine_->scenes().CreateScene("UI");
  auto* root = scene->CreateRoot("Gauge");
  auto* ui = root->AddComponent<FeverUI>();
  for (int i = 0; i < 4; ++i) ui->capsules.emplace_back(root->CreateChild("Slot")->AddComponent<engine::Image>());
  auto* fill = root->CreateChild("Fill")->AddComponent<engine::Image>();
  ui->filledGauge.emplace_back(fill);
  // The first capsule lights a slot but adds no fill: the bar shows (count - 1) / 3, so 3 gives
  // 2/3, and 0 stays at 0 instead of going negative.
  struct Case {
    int count;
    float fill;
    int slotsOn;
  } cases[] = {{1, 0.f, 1}, {2, 1 / 3.f, 2}, {3, 2 / 3.f, 3}, {4, 1.f, 4}, {0, 0.f, 0}};  // counts move one at a time
  for (auto& c : cases) {
    ui->OnCount(c.count);
    EXPECT_FLOAT_EQ(fill->fillAmount, c.fill) << c.count;
    int on = 0;
    // A slot counts as lit by its alpha alone, so an unlit one may still be faintly visible.
    for (auto& s : ui->capsules) on += s->color.a > 0.6f ? 1 : 0;
    EXPECT_EQ(on, c.slotsOn) << c.count;
  }
}

TEST(FeverUIType2, BannerHeightSwitchesAtTheScreenHeightSteps) {
  EXPECT_FLOAT_EQ(FeverUIType2::GetInGameSmartBannerHeight(400, 10), 32.f * 10 / 400);
  // A height of 720 still belongs to the 50 step; one pixel more moves to 90.
  EXPECT_FLOAT_EQ(FeverUIType2::GetInGameSmartBannerHeight(720, 19.56f), 50.f * 19.56f / 720);
  EXPECT_FLOAT_EQ(FeverUIType2::GetInGameSmartBannerHeight(721, 19.56f), 90.f * 19.56f / 721);
}
