/*
 * Sends presses, moves and releases to small UI scenes and checks which element takes them and
 * whether a button clicks. Clicks are counted per button name in clicks_, and UiInput::TopmostAt
 * tells what lies under a point. A table of setups covers what can stand between a finger and a
 * button; single tests follow for canvas order, scaled and turned rectangles, several event
 * systems and a drag that passes from one handler to another. A second Press without a Release
 * moves the finger that is already down.
 */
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

// Two buttons side by side over a full-screen backdrop; each case changes the picture and says whether a tap on
// the left button's centre clicks it.
class TapCase;
struct TapSetup {
  const char* name;
  std::function<void(TapCase& t, Node* canvas, Button* left)> arrange;
  int leftClicks;
};

// gtest finds this by argument-dependent lookup and prints the case name in failure messages;
// without it the struct would show as raw bytes.
void PrintTo(const TapSetup& s, std::ostream* os) { *os << s.name; }

// The lambdas in kTapSetups are not members of the fixture, so they reach its maker methods
// through these public forwarders.
class TapCase : public HitTest, public ::testing::WithParamInterface<TapSetup> {
 public:
  Node* Canvas(const std::string& name, int order) { return MakeCanvas(name, order); }
  Image* Img(Node* parent, const std::string& name, Rect r) { return MakeImage(parent, name, r); }
  Node* Box(Node* parent, const std::string& name, Rect r) { return MakeRect(parent, name, r); }
  Button* Btn(Node* parent, const std::string& name, Rect r) { return MakeButton(parent, name, r); }
};

constexpr Rect kScreen{0, 0, 720, 1280};

// arrange runs once the backdrop and both buttons exist, so an image it adds to the canvas lies
// above them unless it is moved. leftClicks is the count expected from a single tap.
const TapSetup kTapSetups[] = {
    {"PlainButton", [](TapCase&, Node*, Button*) {}, 1},
    {"BlockerAboveSwallows", [](TapCase& t, Node* canvas, Button*) { t.Img(canvas, "Dim", kScreen); }, 0},
    {"BlockerThatIsNoRaycastTarget",
     [](TapCase& t, Node* canvas, Button*) { t.Img(canvas, "Dim", kScreen)->raycastTarget = false; }, 1},
    {"DisabledBlocker", [](TapCase& t, Node* canvas, Button*) { t.Img(canvas, "Dim", kScreen)->SetEnabled(false); }, 1},
    {"InactiveBlocker",
     [](TapCase& t, Node* canvas, Button*) { t.Img(canvas, "Dim", kScreen)->node().SetActive(false); }, 1},
    {"BlockerDrawnBeforeTheButton",
     [](TapCase& t, Node* canvas, Button*) {
       // Child 0 is the backdrop, which was made first. A child is drawn after its parent but
       // before the parent's next sibling, so Dim now lies under both buttons.
       t.Img(canvas, "Dim", kScreen)->node().SetParent(canvas->GetChild(0), false);  // under the backdrop
     },
     1},
    {"NotInteractable", [](TapCase&, Node*, Button* left) { left->interactable = false; }, 0},
    {"DisabledButtonComponent", [](TapCase&, Node*, Button* left) { left->SetEnabled(false); }, 0},
    {"InactiveButton", [](TapCase&, Node*, Button* left) { left->node().SetActive(false); }, 0},
    {"LockedCanvasGroupAbove",
     [](TapCase&, Node* canvas, Button*) { canvas->AddComponent<CanvasGroup>()->interactable = false; }, 0},
    {"BlockerInAGroupThatBlocksNothing",
     [](TapCase& t, Node* canvas, Button*) {
       t.Img(canvas, "Dim", kScreen)->node().AddComponent<CanvasGroup>()->blocksRaycasts = false;
     },
     1},
    {"LabelHandsTheTouchToItsButton",
     [](TapCase& t, Node*, Button* left) {
       // The label covers the whole button and is the topmost target, but it handles no clicks
       // itself, so the touch goes up the tree to the button.
       t.Box(&left->node(), "Label", {0, 0, 200, 100})->AddComponent<Text>()->raycastTarget = true;
     },
     1},
    {"MaskClipsTheButtonOutOfReach",
     [](TapCase& t, Node* canvas, Button* left) {
       // The view ends at y 120 and the button spans y 100 to 200, so only its top 20 units can
       // still be touched. SetParent with true leaves the button where it was.
       Node* view = t.Box(canvas, "View", {0, 0, 720, 120});
       view->AddComponent<RectMask2D>();
       left->node().SetParent(view, true);  // its centre (y 150) lies below the view
     },
     0},
    {"CanvasOfHigherOrderAbove", [](TapCase& t, Node*, Button*) { t.Img(t.Canvas("Top", 5), "Sheet", kScreen); }, 0},
    {"CanvasOfLowerOrderBelow", [](TapCase& t, Node*, Button*) { t.Btn(t.Canvas("Low", -1), "Under", kScreen); }, 1},
};

TEST_P(TapCase, LeftButtonClicksOnlyWhenItIsTheTopmostTargetAndAcceptsTouches) {
  Node* canvas = MakeCanvas("Canvas");
  MakeImage(canvas, "Backdrop", kScreen);
  Button* left = MakeButton(canvas, "Left", {100, 100, 200, 100});
  MakeButton(canvas, "Right", {400, 100, 200, 100});
  GetParam().arrange(*this, canvas, left);
  Tap({200, 150});
  EXPECT_EQ(clicks_["Left"], GetParam().leftClicks);
  EXPECT_EQ(clicks_["Right"], 0);
  EXPECT_EQ(clicks_["Under"], 0);
}

// gtest builds the test names from this string and accepts only letters, digits and underscores,
// without duplicates, which limits the names in the table.
INSTANTIATE_TEST_SUITE_P(HitTest, TapCase, ::testing::ValuesIn(kTapSetups),
                         [](const auto& test) { return std::string(test.param.name); });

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
  // No Release came in between, so this moves the held finger onto B. The click is decided by
  // where the press began and where it ends, not by the path between.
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
  // The press is dropped by the end of this frame, and making the button active again does not
  // bring it back, so the release finds nothing to click.
  Frame();
  EXPECT_FALSE(a->isPressed());
  a->node().SetActive(true);
  Release({200, 150});
  EXPECT_EQ(clicks_["A"], 0);

  Press({200, 150});
  // No Frame call comes before the release: interactable counts at that moment too, not just on
  // the press.
  a->interactable = false;
  Release({200, 150});
  EXPECT_EQ(clicks_["A"], 0);
}

TEST_F(HitTest, OneEventSystemActsAndAClickMaySwitchItOff) {
  Node* second = scene_->CreateRoot("SecondEventSystem");
  second->AddComponent<UiInput>();
  Node* first = scene_->Find("EventSystem");
  Node* canvas = MakeCanvas("Canvas");
  Button* off = MakeButton(canvas, "Off", {100, 100, 200, 100});
  // Runs in the middle of the click and switches off both event systems, so the click has to
  // finish with none active. The next tap then reaches nobody.
  off->onClick.AddListener(nullptr, [&] {
    first->SetActive(false);
    second->SetActive(false);
  });
  Tap({200, 150});
  EXPECT_EQ(clicks_["Off"], 1) << "two event systems still click once";
  EXPECT_EQ(UiInput::active(), nullptr);
  Tap({200, 150});
  EXPECT_EQ(clicks_["Off"], 1);
  second->SetActive(true);
  EXPECT_EQ(UiInput::active(), second->GetComponent<UiInput>());
  Tap({200, 150});
  EXPECT_EQ(clicks_["Off"], 2);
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
  popup->AddComponent<RectTransform>()->SetSizeDelta({400, 400});
  popup->AddComponent<Image>();
  popup->SetLocalScale({0.5f, 0.5f, 1});
  // 400 units at half scale are 200 wide, 100 to each side of the centre at 360, so 90 hits and
  // 110 misses.
  EXPECT_EQ(UiInput::TopmostAt({360 + 90, 640}), popup->GetComponent<Image>());
  EXPECT_EQ(UiInput::TopmostAt({360 + 110, 640}), nullptr);
  popup->SetLocalScale({0, 0, 1});  // a popup closed to nothing catches nothing
  EXPECT_EQ(UiInput::TopmostAt({360, 640}), nullptr);
  popup->SetLocalScale({1, 1, 1});
  popup->SetLocalRotation(45);
  EXPECT_EQ(UiInput::TopmostAt({360 + 270, 640}), popup->GetComponent<Image>());  // the tip reaches 282
  // The point is inside the bounding box, which reaches 282 each way, but 190 + 190 = 380 is more
  // than the 282 the diamond allows for both distances together.
  EXPECT_EQ(UiInput::TopmostAt({360 + 190, 640 - 190}), nullptr);                 // outside the diamond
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
  // IsPointerOverUi follows the finger, while touchBeganOverUi keeps the answer from the moment of
  // the press.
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
    // Repeated drags of one node collapse into one entry, so the expected log does not depend on
    // how many drag events the moves produce.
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
  // The row gets its up without a click, and the list gets a down of its own before its first
  // drag, so both handlers see a press that begins and ends.
  std::vector<std::string> want = {"Row:down", "Row:drag", "Row:up", "List:down", "List:drag", "List:up"};
  EXPECT_EQ(log, want);
}

}  // namespace
