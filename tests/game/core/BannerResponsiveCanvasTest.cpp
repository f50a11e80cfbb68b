/*
 * Runs a full-stretch child of a scaled canvas through one frame for several densities and screen
 * widths, and checks that only the bottom edge of its rectangle moves. Each case sets the static
 * device and screen state first, builds a fresh canvas, reads the offsets back and destroys the
 * canvas before the next case. The fixture sets that static state again on the way out, so a
 * case's values do not leak into later tests.
 */
#include <gtest/gtest.h>

#include "engine/object/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/core/BannerResponsiveCanvas.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class BannerResponsiveCanvasTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Platform::Reset();
  }
  void TearDown() override {
    CanvasScaler::SetScreenSize(720, 1280);
    Platform::Reset();
    EngineTest::TearDown();
  }
};

TEST_F(BannerResponsiveCanvasTest, LiftsTheBottomEdgeByTheBannerHeightInCanvasUnits) {
  struct Case {
    float dpi;
    int screenWidth;  // pixels; the scaler matches the width, so the scale is width / 720
    float margin;
  };
  // The margin is 50 * dpi / 160 pixels divided by the scale: 480 dpi on 360 px gives 150 px over
  // 0.5, so 300 units, while 320 dpi on 1440 px gives 100 px over 2, so 50.
  const Case cases[] = {{480, 720, 150}, {160, 720, 50}, {320, 1440, 50}, {480, 360, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.screenWidth << " px wide");
    Platform::Device().SetDpiOverride(c.dpi);
    CanvasScaler::SetScreenSize(c.screenWidth, c.screenWidth * 16 / 9);
    Scene* scene = engine_->scenes().CreateScene("Screen");
    Node* canvas = scene->CreateRoot("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    Node* ui = canvas->CreateChild("Root");
    auto* rect = ui->AddComponent<RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    rect->SetOffsetMin({12, 0});
    rect->SetOffsetMax({-8, -20});
    ui->AddComponent<BannerResponsiveCanvas>();
    engine_->RunFrames(1);

    EXPECT_NEAR(rect->offsetMin().x, 12, 1e-3f);  // the left edge stays
    EXPECT_NEAR(rect->offsetMin().y, c.margin, 1e-3f);
    EXPECT_NEAR(rect->offsetMax().x, -8, 1e-3f);  // the upper corner does not move
    EXPECT_NEAR(rect->offsetMax().y, -20, 1e-3f);
    engine_->scenes().Destroy(canvas);
    engine_->RunFrames(1);
  }
}

}  // namespace
