#include <gtest/gtest.h>

#include <functional>

#include "UiTestKit.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

class HitTest : public uitest::UiTest {};

// Two buttons side by side under a full-screen panel; each case changes the picture and says who gets the tap at
// the left button's centre.
struct TapCase {
  const char* name;
  std::function<void(HitTest&, Node* canvas, Button* left)> arrange;
  int leftClicks;
};

class HitTestTable : public HitTest {
 public:
  void Arrange(const TapCase& c) {
    Node* canvas = MakeCanvas("Canvas");
    MakeImage(canvas, "Backdrop", {0, 0, 720, 1280});
    Button* left = MakeButton(canvas, "Left", {100, 100, 200, 100});
    MakeButton(canvas, "Right", {400, 100, 200, 100});
    c.arrange(*this, canvas, left);
  }
  using HitTest::MakeImage;
  using HitTest::MakeButton;
  using HitTest::MakeCanvas;
  using HitTest::scene_;
};

TEST_F(HitTestTable, WhoGetsTheTap) {
  const TapCase cases[] = {
      {"a plain button", [](HitTest&, Node*, Button*) {}, 1},
      {"a blocker drawn above swallows the touch",
       [](HitTest&, Node* canvas, Button*) { HitTestTable::MakeImage(canvas, "Dim", {0, 0, 720, 1280}); }, 0},
      {"a blocker that is no raycast target lets it through",
       [](HitTest&, Node* canvas, Button*) {
         HitTestTable::MakeImage(canvas, "Dim", {0, 0, 720, 1280})->raycastTarget = false;
       },
       1},
      {"a disabled blocker lets it through",
       [](HitTest&, Node* canvas, Button*) {
         HitTestTable::MakeImage(canvas, "Dim", {0, 0, 720, 1280})->SetEnabled(false);
       },
       1},
      {"an inactive blocker lets it through",
       [](HitTest&, Node* canvas, Button*) {
         HitTestTable::MakeImage(canvas, "Dim", {0, 0, 720, 1280})->node().SetActive(false);
       },
       1},
      {"a blocker drawn before the button stays below it",
       [](HitTest&, Node* canvas, Button*) {
         Image* dim = HitTestTable::MakeImage(canvas, "Dim", {0, 0, 720, 1280});
         dim->node().SetParent(canvas->GetChild(0), false);  // under the backdrop, before the buttons
       },
       1},
      {"a non-interactable button does not click", [](HitTest&, Node*, Button* left) { left->interactable = false; },
       0},
      {"a disabled button component does not click", [](HitTest&, Node*, Button* left) { left->SetEnabled(false); },
       0},
      {"an inactive button is not hit", [](HitTest&, Node*, Button* left) { left->node().SetActive(false); }, 0},
      {"a locked canvas group above does not click",
       [](HitTest&, Node* canvas, Button*) { canvas->AddComponent<CanvasGroup>()->interactable = false; }, 0},
      {"a canvas group that blocks no touches lets the blocker's touch through",
       [](HitTest&, Node* canvas, Button*) {
         Image* dim = HitTestTable::MakeImage(canvas, "Dim", {0, 0, 720, 1280});
         dim->node().AddComponent<CanvasGroup>()->blocksRaycasts = false;
       },
       1},
      {"the label on the button hands the touch to the button",
       [](HitTest&, Node*, Button* left) {
         auto* t = HitTestTable::MakeRect(&left->node(), "Label", {0, 0, 200, 100})->AddComponent<Text>();
         t->raycastTarget = true;
       },
       1},
      {"a mask clips the button out of reach",
       [](HitTest&, Node* canvas, Button* left) {
         Node* view = HitTestTable::MakeRect(canvas, "View", {0, 0, 720, 120});
         view->AddComponent<RectMask2D>();
         left->node().SetParent(view, true);  // its centre (y 150) lies below the view
       },
       0},
      {"another canvas of a higher order above blocks it",
       [](HitTest& t, Node*, Button*) {
         auto& self = static_cast<HitTestTable&>(t);
         Node* top = self.MakeCanvas("Top", 5);
         HitTestTable::MakeImage(top, "Sheet", {0, 0, 720, 1280});
       },
       0},
      {"another canvas of a lower order is drawn below it",
       [](HitTest& t, Node*, Button*) {
         auto& self = static_cast<HitTestTable&>(t);
         Node* low = self.MakeCanvas("Low", -1);
         self.MakeButton(low, "Under", {0, 0, 720, 1280});
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Arrange(c);
    Tap({200, 150});
    EXPECT_EQ(clicks_["Left"], c.leftClicks);
    EXPECT_EQ(clicks_["Right"], 0);
    if (clicks_.count("Under")) EXPECT_EQ(clicks_["Under"], 0);
  }
}

TEST_F(HitTest, AClickNeedsPressAndReleaseOnTheSameButton) {
  Node* canvas = MakeCanvas("Canvas");
  MakeButton(canvas, "A", {100, 100, 200, 100});
  MakeButton(canvas, "B", {400, 100, 200, 100});
  Press({200, 150});
  EXPECT_EQ(clicks_["A"], 0) << "no click on the press itself";
  Release({500, 150});
  EXPECT_EQ(clicks_["A"], 0);
  EXPECT_EQ(clicks_["B"], 0);

  // Sliding off and back on before lifting still clicks.
  Press({200, 150});
  Press({500, 150});
  Press({210, 140});
  Release({210, 140});
  EXPECT_EQ(clicks_["A"], 1);

  // A press that began on empty space clicks nothing when it ends on a button.
  Press({50, 700});
  Release({200, 150});
  EXPECT_EQ(clicks_["A"], 1);
}

TEST_F(HitTest, APressEndsWithoutAClickWhenTheButtonGoesAwayMeanwhile) {
  Node* canvas = MakeCanvas("Canvas");
  Button* a = MakeButton(canvas, "A", {100, 100, 200, 100});
  Press({200, 150});
  EXPECT_TRUE(a->isPressed());
  a->node().SetActive(false);
  Frame();
  EXPECT_FALSE(a->isPressed());
  a->node().SetActive(true);
  Release({200, 150});
  EXPECT_EQ(clicks_["A"], 0);

  Press({200, 150});
  a->interactable = false;
  Release({200, 150});
  EXPECT_EQ(clicks_["A"], 0);
}

TEST_F(HitTest, SortingOrderDecidesAndEqualOrdersStackInTheOrderEnabled) {
  Node* first = MakeCanvas("First", 2);
  Node* second = MakeCanvas("Second", 2);
  Image* a = MakeImage(first, "A", {0, 0, 720, 1280});
  Image* b = MakeImage(second, "B", {0, 0, 720, 1280});
  EXPECT_EQ(UiInput::TopmostAt({360, 640}), b);

  first->GetComponent<Canvas>()->SetSortingOrder(3);
  EXPECT_EQ(UiInput::TopmostAt({360, 640}), a);

  // Re-enabling puts a canvas on top of the others of its order.
  first->GetComponent<Canvas>()->SetSortingOrder(2);
  EXPECT_EQ(UiInput::TopmostAt({360, 640}), a);
  second->SetActive(false);
  second->SetActive(true);
  EXPECT_EQ(UiInput::TopmostAt({360, 640}), b);
  EXPECT_EQ(Canvas::Enabled().back(), second->GetComponent<Canvas>());
}

TEST_F(HitTest, TouchesFollowTheRectangleAsDrawnScaledAndTurned) {
  Node* canvas = MakeCanvas("Canvas");
  Node* popup = canvas->CreateChild("Popup");
  popup->AddComponent<RectTransform>()->sizeDelta = {400, 400};
  popup->AddComponent<Image>();
  popup->localScale = {0.5f, 0.5f, 1};
  EXPECT_EQ(UiInput::TopmostAt({360 + 90, 640}), popup->GetComponent<Image>());
  EXPECT_EQ(UiInput::TopmostAt({360 + 110, 640}), nullptr);
  popup->localScale = {0, 0, 1};  // a popup closed to nothing catches nothing
  EXPECT_EQ(UiInput::TopmostAt({360, 640}), nullptr);
  popup->localScale = {1, 1, 1};
  popup->localRotation = 45;
  EXPECT_EQ(UiInput::TopmostAt({360 + 270, 640}), popup->GetComponent<Image>());  // the tip reaches 282
  EXPECT_EQ(UiInput::TopmostAt({360 + 190, 640 - 190}), nullptr);              // outside the diamond
}

TEST_F(HitTest, PointerOverUiReportsTouchesTheUiTakes) {
  Node* canvas = MakeCanvas("Canvas");
  MakeButton(canvas, "Pause", {600, 20, 100, 100});
  MakeImage(canvas, "Hud", {0, 0, 720, 10})->raycastTarget = false;
  EXPECT_FALSE(UiInput::IsPointerOverUi());
  Press({650, 70});
  EXPECT_TRUE(UiInput::IsPointerOverUi());
  EXPECT_TRUE(UiInput::touchBeganOverUi());
  Press({650, 600});  // dragged off the button onto the course
  EXPECT_FALSE(UiInput::IsPointerOverUi());
  EXPECT_TRUE(UiInput::touchBeganOverUi());
  Release({650, 600});
  Press({300, 5});
  EXPECT_FALSE(UiInput::IsPointerOverUi());
  EXPECT_FALSE(UiInput::touchBeganOverUi());
}

/// A handler that records its events, to pin down their order.
class Recorder : public PointerHandler {
 public:
  std::vector<std::string>* log = nullptr;
  bool scroller = false;
  void OnPointerDown(Vec2) override { log->push_back(node().name + ":down"); }
  void OnDrag(Vec2) override {
    if (log->empty() || log->back() != node().name + ":drag") log->push_back(node().name + ":drag");
  }
  void OnPointerUp(Vec2) override { log->push_back(node().name + ":up"); }
  void OnPointerClick() override { log->push_back(node().name + ":click"); }
  bool TakesDrags() const override { return scroller; }
};

TEST_F(HitTest, AScrollViewTakesTheDragFromAButtonInsideIt) {
  std::vector<std::string> log;
  Node* canvas = MakeCanvas("Canvas");
  Node* list = MakeRect(canvas, "List", {0, 0, 720, 1280});
  list->AddComponent<Image>();
  auto* scroll = list->AddComponent<Recorder>();
  scroll->log = &log;
  scroll->scroller = true;
  Node* row = MakeRect(list, "Row", {0, 100, 720, 100});
  row->AddComponent<Image>();
  row->AddComponent<Recorder>()->log = &log;

  Press({360, 150});
  Press({360, 155});  // a small wobble stays with the row
  Press({360, 200});  // a real drag goes to the list
  Press({360, 260});
  Release({360, 260});
  std::vector<std::string> want = {"Row:down", "Row:drag", "Row:up", "List:down", "List:drag", "List:up"};
  EXPECT_EQ(log, want);
}

}  // namespace
