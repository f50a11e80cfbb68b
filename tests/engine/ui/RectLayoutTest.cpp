#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using uitest::ExpectRect;

namespace {

struct LayoutCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect expected;  // canvas units, top left, y down
};

class RectLayout : public uitest::UiTest {
 protected:
  RectTransform* Child(Node* parent, const LayoutCase& c) {
    Node* n = parent->CreateChild(c.name);
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetAnchoredPosition(c.anchoredPosition);
    rt->SetSizeDelta(c.sizeDelta);
    return rt;
  }
};

TEST_F(RectLayout, AnchorsPivotAndSizeUnderTheRootCanvas) {
  const LayoutCase cases[] = {
      {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {310, 615, 100, 50}},
      {"top left corner", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {20, 30, 200, 100}},
      {"bottom right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 100}, {610, 1170, 100, 100}},
      {"pivot off the anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 100}, {360, 540, 100, 100}},
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 720, 1280}},
      {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, -5}, {-40, -30}, {30, 20, 680, 1250}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 150}, {20, 1120, 680, 150}},
      {"right column", {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {80, -200}, {640, 100, 80, 1080}},
  };
  Node* canvas = MakeCanvas("Canvas");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* rt = Child(canvas, c);
    ExpectRect(rt->rect(), c.expected.x, c.expected.y, c.expected.w, c.expected.h);
  }
}

TEST_F(RectLayout, NestedRectanglesLayOutInsideTheirParent) {
  Node* canvas = MakeCanvas("Canvas");
  Node* panel = MakeRect(canvas, "Panel", {100, 200, 400, 600});
  // Stretched with 10-unit margins inside the panel.
  auto* body = Child(panel, {"Body", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {}});
  body->SetOffsetMin({10, 10});
  body->SetOffsetMax({-10, -10});
  ExpectRect(body->rect(), 110, 210, 380, 580);
  // A badge hanging from the body's top right corner, centred on it.
  auto* badge = Child(&body->node(), {"Badge", {1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {40, 40}, {}});
  ExpectRect(badge->rect(), 470, 190, 40, 40);
  EXPECT_NEAR(badge->size().x, 40, 1e-4);

  // Resizing an ancestor moves what hangs from it; the anchored positions stay, and the nodes' positions follow at
  // once (the badge's pivot, from the canvas's bottom left).
  panel->GetComponent<RectTransform>()->SetSize({500, 600});
  EXPECT_NEAR(badge->node().position().x, 590, 1e-3);
  EXPECT_NEAR(badge->node().position().y, 1280 - 210, 1e-3);
  ExpectRect(body->rect(), 110, 210, 480, 580);
  ExpectRect(badge->rect(), 570, 190, 40, 40);
}

TEST_F(RectLayout, SettingOneOffsetKeepsTheOtherCorner) {
  Node* canvas = MakeCanvas("Canvas");
  auto* rt = Child(canvas, {"Screen", {0, 0}, {1, 1}, {0.3f, 0.8f}, {15, 25}, {-50, -70}, {}});
  Vec2 maxBefore = rt->offsetMax();
  Rect before = rt->rect();
  // Reserve a 150-unit bottom margin, keeping the left offset.
  rt->SetOffsetMin({rt->offsetMin().x, 150});
  EXPECT_NEAR(rt->offsetMin().y, 150, 1e-4);
  EXPECT_NEAR(rt->offsetMax().x, maxBefore.x, 1e-4);
  EXPECT_NEAR(rt->offsetMax().y, maxBefore.y, 1e-4);
  Rect after = rt->rect();
  ExpectRect(after, before.x, before.y, before.w, 1280 - 150 - before.y);

  rt->SetOffsetMax({-5, -5});
  ExpectRect(rt->rect(), before.x, 5, 720 - 5 - before.x, 1280 - 150 - 5);
  EXPECT_NEAR(rt->offsetMin().y, 150, 1e-4);
}

TEST_F(RectLayout, OffsetsFromSceneDataApplyAfterTheOtherFields) {
  UseTestData();
  Node* body = engine_->scenes().LoadScene("ui/Layout")->Find("Canvas/Body");
  ASSERT_NE(body, nullptr);
  ExpectRect(body->GetComponent<RectTransform>()->rect(), 20, 40, 680, 1090);
}

TEST_F(RectLayout, ScaleGrowsTheRectangleAboutItsPivotAndCarriesToChildren) {
  Node* canvas = MakeCanvas("Canvas");
  Node* popup = canvas->CreateChild("Popup");
  auto* prt = popup->AddComponent<RectTransform>();
  prt->SetSizeDelta({400, 300});                             // centred
  Node* close = MakeRect(popup, "Close", {360, 0, 40, 40});  // top right corner of the popup
  ExpectRect(close->GetComponent<RectTransform>()->rect(), 520, 490, 40, 40);

  popup->SetLocalScale({0.5f, 0.5f, 1});
  ExpectRect(prt->rect(), 260, 565, 200, 150);
  ExpectRect(close->GetComponent<RectTransform>()->rect(), 440, 565, 20, 20);

  prt->SetPivot({0, 1});  // now scaled about its top left corner, which moves to the centre
  ExpectRect(prt->rect(), 360, 640, 200, 150);
}

TEST_F(RectLayout, TurnedRectangleHitsOnlyInsideItsOutline) {
  Node* canvas = MakeCanvas("Canvas");
  Node* n = canvas->CreateChild("Diamond");
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetSizeDelta({100, 100});
  n->SetLocalRotation(45);
  float half = 50 * std::sqrt(2.f);
  ExpectRect(rt->rect(), 360 - half, 640 - half, 2 * half, 2 * half, 1e-2f);
  EXPECT_TRUE(rt->ContainsCanvasPoint({360, 640 - half + 2}));              // near the top tip
  EXPECT_FALSE(rt->ContainsCanvasPoint({360 - half + 5, 640 - half + 5}));  // a corner of the bounding box
}

TEST_F(RectLayout, LocalPositionAndAnchoredPositionMoveTogether) {
  Node* canvas = MakeCanvas("Canvas");
  Node* row = MakeRect(canvas, "Row", {0, 100, 720, 90});
  auto* rt = row->GetComponent<RectTransform>();
  // The pivot relative to the canvas's pivot (its centre), y up.
  Vec2 local = rt->localPosition();
  EXPECT_NEAR(local.x, -360, 1e-4);
  EXPECT_NEAR(local.y, 540, 1e-4);

  // Code (or a tween) moving the node's localPosition moves the rectangle and its anchored position alike.
  row->SetLocalPosition(row->localPosition() - engine::Vec3{0, 95, 0});
  ExpectRect(rt->rect(), 0, 195, 720, 90);
  EXPECT_NEAR(rt->anchoredPosition().y, -195, 1e-4);

  // And the other way round: the setter writes the node's localPosition at once.
  rt->SetAnchoredPosition({30, -100});
  EXPECT_NEAR(row->localPosition().x, -330, 1e-4);
  EXPECT_NEAR(row->localPosition().y, 540, 1e-4);
  ExpectRect(rt->rect(), 30, 100, 720, 90);

  // Under a root canvas at the top of its scene, the node's world position is its pivot from the bottom left.
  Vec3 w = row->position();
  EXPECT_NEAR(w.x, 30, 1e-3);
  EXPECT_NEAR(w.y, 1280 - 100, 1e-3);
}

TEST_F(RectLayout, AMoveToAnotherParentKeepsWhatSetParentKept) {
  Node* canvas = MakeCanvas("Canvas");
  Node* panel = MakeRect(canvas, "Panel", {300, 300, 400, 400});
  Node* stays = MakeRect(canvas, "Stays", {100, 100, 200, 100});
  Node* follows = MakeRect(canvas, "Follows", {100, 100, 200, 100});
  stays->SetParent(panel, true);
  follows->SetParent(panel, false);
  ExpectRect(stays->GetComponent<RectTransform>()->rect(), 100, 100, 200, 100);
  EXPECT_NEAR(stays->GetComponent<RectTransform>()->anchoredPosition().x, -200, 1e-3);
  EXPECT_NEAR(stays->GetComponent<RectTransform>()->anchoredPosition().y, 200, 1e-3);
  ExpectRect(follows->GetComponent<RectTransform>()->rect(), 400, 400, 200, 100);
}

TEST_F(RectLayout, CanvasPositionLandsThePivotUnderATurnedScaledParent) {
  Node* canvas = MakeCanvas("Canvas");
  Node* parent = MakeRect(canvas, "Parent", {100, 100, 300, 300});
  parent->SetLocalScale({2, 2, 1});
  parent->SetLocalRotation(30);
  Node* icon = MakeRect(parent, "Icon", {10, 10, 20, 20});
  auto* rt = icon->GetComponent<RectTransform>();
  rt->SetCanvasPosition({500, 900});
  Vec2 at = rt->canvasPosition();
  EXPECT_NEAR(at.x, 500, 1e-2);
  EXPECT_NEAR(at.y, 900, 1e-2);
}

TEST_F(RectLayout, WorldToCanvasFollowsTheMainCamera) {
  Node* camNode = scene_->CreateRoot("Camera");
  camNode->tag = "MainCamera";
  camNode->SetLocalPosition({2, 1, 0});
  camNode->AddComponent<Camera>()->orthographicSize = 5;  // 128 canvas units per world unit
  Vec2 p = RectTransform::WorldToCanvas({3, 3, 0});
  EXPECT_NEAR(p.x, 360 + 128, 1e-3);
  EXPECT_NEAR(p.y, 640 - 256, 1e-3);
}

}  // namespace
