/*
 * Runs JSON scenarios against a live engine and checks both what they do and what they report.
 * ParseScenario turns the text into steps and throws on malformed input; ScenarioDriver then
 * performs them frame by frame, writing report lines through a callback, and returns whether they
 * passed. One fixture replaces the driver's node lookups with simple ones, the other builds real
 * canvases and buttons for the text lookups. Engine state carries over between several runs in one
 * test, which some tests rely on.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/object/Asset.h"
#include "engine/object/Reflect.h"
#include "engine/object/Scene.h"
#include "engine/script/Scenario.h"
#include "engine/time/Time.h"
#include "engine/time/WallClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "support/EngineFixture.h"

using namespace engine;

TEST(ScenarioParse, MalformedFilesNameTheStep) {
  struct Case {
    const char* text;
    // Only a part of the exception's text, so the wording around it may change. Steps are numbered
    // from 1: the bad verb in the second element is reported as step 2.
    const char* message;
  } cases[] = {
      {"{", "malformed JSON"},
      {"{\"wait\": 1}", "a JSON array"},
      {"[{\"wait\": 1}, {\"jump\": 2}]", "step 2: unknown verb \"jump\""},
      {"[{\"wait\": 1, \"tap\": \"A\"}]", "step 1: one verb per step"},
      {"[{\"wait\": \"long\"}]", "step 1: wait needs a number"},
      {"[{\"tapAt\": [1]}]", "step 1: tapAt needs [x, y]"},
      {"[{\"key\": \"Hyper\"}]", "step 1: unknown key \"Hyper\""},
      {"[{\"waitFor\": {\"colour\": 1}}]", "step 1: waitFor needs"},
      {"[{\"tapText\": \"\"}]", "step 1: tapText needs a text"},
      {"[{\"setAsset\": {\"asset\": \"a\"}}]", "step 1: setAsset needs"},
      {"[{\"expectText\": {\"node\": \"A\"}}]", "step 1: expectText needs"},
      {"[{\"timeout\": 3}]", "step 1: no verb"},
  };
  for (auto& c : cases) {
    try {
      ParseScenario(c.text);
      ADD_FAILURE() << c.text << " parsed";
    } catch (const std::runtime_error& e) {
      // Only std::runtime_error is caught. Any other exception type leaves the loop and fails the
      // whole test.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Runs scenarios without any UI: node positions serve as screen points and a single node has a
// text.
class ScenarioRun : public EngineTest {
 protected:
  bool Run(const std::string& text) {
    // Keeps the report of the latest run only, so lines.back() belongs to the scenario just run.
    lines.clear();
    ScenarioDriver::Services services;
    // The local position is taken as the point to tap, so a node at (100, 200, 0) is touched at
    // (100, 200) with no canvas or layout involved.
    services.nodeCenter = [](Node& n) -> std::optional<Vec2> { return Vec2{n.localPosition().x, n.localPosition().y}; };
    services.nodeText = [this](Node& n) -> std::optional<std::string> {
      // Only nodes named "Label" have a text. For others an empty optional means that there is
      // none, which differs from an empty string.
      if (n.name == "Label") return label;
      return std::nullopt;
    };
    ScenarioDriver d(*engine_, services, [this](const std::string& l) { lines.push_back(l); });
    return d.Run(ParseScenario(text));
  }
  std::vector<std::string> lines;
  // What the "Label" node reads as; the expectText steps compare with it.
  std::string label = "3";
};

namespace {
// Counts the frames in which a touch is down and remembers its last position. The line it logs on
// release stands in for a game's reaction to a tap.
struct TouchProbe : Component {
  int framesDown = 0;
  Vec2 lastPos;
  void Update() override {
    if (Input::touchCount() > 0) {
      ++framesDown;
      lastPos = Input::touchPosition();
    }
    // Tested apart from the touch count, so a release is noticed whether or not a touch still
    // counts as down in that frame.
    if (Input::touchEnded()) Log::Info("Rank data saved!");
  }
};
struct Ticker : Component {
  int frames = 0;
  void Update() override {
    // Logs on frames 12, 24, 36 and so on, which is every 0.2 s at 60 frames per second.
    if (++frames % 12 == 0) Log::Info("Tick");
  }
};
}  // namespace

TEST_F(ScenarioRun, StepsPassAndReportOneLineEach) {
  Scene* s = engine_->scenes().CreateScene("Main");
  Node* btn = s->CreateRoot("Button");
  btn->SetLocalPosition({100, 200, 0});
  s->CreateRoot("Label");
  auto* probe = s->CreateRoot("Probe")->AddComponent<TouchProbe>();
  // Starts the wall clock at a known point so the 900 seconds can be compared exactly. The frames
  // run by the scenario must not move this clock.
  WallClock::Set(WallClock::TimePoint{});
  bool ok = Run(R"([{"tap": "Main/Button"}, {"hold": 0.5}, {"expectText": {"node": "Label", "equals": "3"}},
                   {"expectScene": "Main"}, {"advanceClock": 900},
                   {"expectLog": "Rank data saved!"}])");
  EXPECT_TRUE(ok);
  // One line for each of the six steps plus the closing summary.
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.back(), "scenario passed: 6 steps");
  EXPECT_EQ(probe->lastPos, Vec2(100, 200));
  // The tap is down for one frame and the hold for 0.5 s, which is 30 frames at 60 per second. The
  // hold names no position and stays where the tap was, as lastPos shows.
  EXPECT_EQ(probe->framesDown, 1 + 30);
  EXPECT_EQ(WallClock::Now(), WallClock::TimePoint{} + std::chrono::seconds(900));
}

TEST_F(ScenarioRun, WaitingForALogLineTakesOnlyALineLoggedAfterTheStepStarts) {
  Scene* s = engine_->scenes().CreateScene("Main");
  s->CreateRoot("Probe")->AddComponent<TouchProbe>();  // "Rank data saved!" at each release
  s->CreateRoot("Ticker")->AddComponent<Ticker>();     // "Tick" every 0.2 s
  // The first race's line is no answer to a wait for the second race's: only lines logged while waiting count.
  EXPECT_FALSE(Run(R"([{"tapAt": [1, 1]}, {"waitFor": {"log": "Rank data saved!"}, "timeout": 0.5}])"));
  EXPECT_NE(lines.back().find("no log line \"Rank data saved!\" since the step began"), std::string::npos)
      << lines.back();
  // The ticks logged during the first 0.5 s do not count, but the next one is at most 12 frames
  // away, well within the timeout.
  EXPECT_TRUE(Run(R"([{"wait": 0.5}, {"waitFor": {"log": "Tick"}, "timeout": 0.5}])")) << lines.back();
  EXPECT_TRUE(Run(R"([{"tapAt": [1, 1]}, {"expectLog": "Rank data saved!"}])")) << "expectLog takes any line so far";
}

TEST_F(ScenarioRun, FailureSaysWhichStepAndWhy) {
  engine_->scenes().CreateScene("Main")->CreateRoot("Label");
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {R"([{"expectText": {"node": "Label", "equals": "2"}}])", "reads \"3\", not \"2\""},
      {R"([{"wait": 0.1}, {"waitFor": {"scene": "Home"}, "timeout": 0.5}])", "FAIL 2 waitFor"},
      {R"([{"expectLog": "Rank data saved!"}])", "no log line \"Rank data saved!\""},
      {R"([{"tap": "Main/Nothing"}])", "node Main/Nothing not found"},
      {R"([{"expectActive": "Ghost"}])", "node Ghost not found"},
      {R"([{"screenshot": "x.png"}])", "no renderer"},
  };
  for (auto& c : cases) {
    EXPECT_FALSE(Run(c.text)) << c.text;
    // Stops the test here if nothing was reported, since back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(c.line), std::string::npos) << lines.back();
    // rfind with position 0 can match only at the start, so this is a prefix test: the last line
    // must be the failure itself.
    EXPECT_EQ(lines.back().rfind("FAIL", 0), 0u);
  }
}

namespace {
// Settings a scenario scripts (the way it scripts the ad stand-ins).
class ScriptedSettings : public Asset {
 public:
  int failNextLoads = 0;
  bool noFill = false;
  // No scenario sets this field, so its default shows whether setAsset leaves unnamed fields
  // alone.
  float loadDelay = 0.5f;
  void Reflect(Reflector& r) override;
};
// The JSON in the setAsset steps refers to fields by the names listed here, so renaming one means
// changing the scenarios too.
YORLA_TYPE(ScriptedSettings, Asset, failNextLoads, noFill, loadDelay);

// Shows its text once `after` seconds have passed.
struct LateLabel : Component {
  // Used without a null check, so it must be set before the engine clock reaches `after`.
  Text* text = nullptr;
  float after = 0.5f;
  void Update() override {
    // Compares with the engine clock, not with the time since the component was added.
    if (Time::time() >= after) text->text = "Ready";
  }
};
}  // namespace

/// The real text lookups of the driver over a screen of buttons: a menu canvas and a popup canvas above it.
class ScenarioTexts : public EngineTest {
 protected:
  void SetUp() override {
    // Must come first: the lines below use engine_.
    EngineTest::SetUp();
    scene_ = engine_->scenes().CreateScene("Menu");
    scene_->CreateRoot("EventSystem")->AddComponent<UiInput>();
    menu_ = MakeCanvas("Canvas", 0);
    // The rows are 200 apart and 100 high, so they do not overlap. Play covers x 100 to 400 and y
    // 100 to 200, with its centre at (250, 150).
    MakeButton(menu_, "Play", {100, 100, 300, 100}, "Play");
    MakeButton(menu_, "Shop", {100, 300, 300, 100}, "Shop");
    // Shows its text like the others but does not accept a press, which gives tapText a visible
    // label that it must refuse.
    MakeButton(menu_, "Locked", {100, 500, 300, 100}, "Locked")->interactable = false;
    Node* title = MakeRect(menu_, "Title", {100, 700, 300, 100});
    title->AddComponent<Text>()->text = "Yorla";
    // A text with no button around it that takes no touches either: it can be found but not
    // tapped.
    title->GetComponent<Text>()->raycastTarget = false;
  }
  Node* MakeCanvas(const std::string& name, int order) {
    Node* n = scene_->CreateRoot(name);
    n->AddComponent<RectTransform>();
    // A higher order lies on top, so the popup's 5 covers the menu's 0.
    n->AddComponent<Canvas>()->SetSortingOrder(order);
    return n;
  }
  // Places a child by a rectangle measured from the parent's top left corner with y going down.
  // Anchor and pivot both sit at that corner, and y is negated because it points up in the layout:
  // {100, 300, 300, 100} becomes position (100, -300) with size 300 by 100.
  static Node* MakeRect(Node* parent, const std::string& name, Rect r) {
    Node* n = parent->CreateChild(name);
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetAnchoredPosition({r.x, -r.y});
    rt->SetSizeDelta({r.w, r.h});
    return n;
  }
  /// A button with a label child, counting its clicks.
  Button* MakeButton(Node* parent, const std::string& name, Rect r, const std::string& label) {
    Node* n = MakeRect(parent, name, r);
    // The surface a touch lands on. The label is taken out of hit testing below, so it does not
    // get in the way.
    n->AddComponent<Image>();
    auto* b = n->AddComponent<Button>();
    // The name is captured by value because the parameter is gone by the time a click arrives.
    b->onClick.AddListener(this, [this, name] { clicked_.push_back(name); });
    Node* l = n->CreateChild("Label");
    auto* rt = l->AddComponent<RectTransform>();
    // Anchors at opposite corners with a size delta of zero stretch the label over the whole
    // button, so both share the same centre.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    auto* t = l->AddComponent<Text>();
    t->text = label;
    t->raycastTarget = false;
    return b;
  }
  bool Run(const std::string& text) {
    lines_.clear();
    // Empty services leave the driver to its own lookups, unlike in ScenarioRun.
    ScenarioDriver d(*engine_, {}, [this](const std::string& l) { lines_.push_back(l); });
    return d.Run(ParseScenario(text));
  }

  Scene* scene_ = nullptr;
  Node* menu_ = nullptr;
  // Button names in the order they were clicked. Run does not clear it, so it adds up over all
  // scenarios of a test.
  std::vector<std::string> clicked_;
  std::vector<std::string> lines_;
};

TEST_F(ScenarioTexts, TapTextPressesTheButtonWhoseLabelShowsIt) {
  // Taps in the opposite order to the one in which the buttons were made, so the click order can
  // only come from the steps.
  EXPECT_TRUE(Run(R"([{"tapText": "Shop"}, {"tapText": "Play"}])")) << lines_.back();
  EXPECT_EQ(clicked_, (std::vector<std::string>{"Shop", "Play"}));
}

TEST_F(ScenarioTexts, ASpacePressTapsWhereThePointerIs) {
  Input::MovePointer({250, 150});  // over Play
  // The wait gives the engine about six frames after the key step before the clicks are compared.
  EXPECT_TRUE(Run(R"([{"key": "Space"}, {"wait": 0.1}])")) << lines_.back();
  Input::MovePointer({250, 350});  // over Shop
  EXPECT_TRUE(Run(R"([{"key": "Space"}, {"wait": 0.1}])")) << lines_.back();
  EXPECT_EQ(clicked_, (std::vector<std::string>{"Play", "Shop"}));
}

TEST_F(ScenarioTexts, TapTextTakesTheTopmostAndFailsOnWhatATapCannotReach) {
  // A popup over the menu: a full-screen blocker and its own "Play".
  Node* popup = MakeCanvas("Popup", 5);
  Node* blocker = MakeRect(popup, "Blocker", {0, 0, 720, 1280});
  // The image has no button, so it absorbs touches for the whole 720 by 1280 area without clicking
  // anything.
  blocker->AddComponent<Image>();
  // Shows "Play" like the menu's button but has another name, so clicked_ tells which of the two
  // was pressed.
  MakeButton(popup, "Again", {100, 900, 300, 100}, "Play");
  EXPECT_TRUE(Run(R"([{"tapText": "Play"}])")) << lines_.back();
  EXPECT_EQ(clicked_, (std::vector<std::string>{"Again"}));
  struct Case {
    const char* step;
    const char* why;
  } cases[] = {
      {R"([{"tapText": "Shop"}])", "nothing that shows \"Shop\" can be tapped now"},  // under the blocker
      {R"([{"tapText": "Locked"}])", "nothing that shows \"Locked\" can be tapped now"},
      {R"([{"tapText": "Yorla"}])", "nothing that shows \"Yorla\" can be tapped now"},
      {R"([{"tapText": "Settings"}])",
       "no active node shows \"Settings\"; texts on screen: \"Play\", \"Shop\", \"Locked\", \"Yorla\", \"Play\""},
  };
  for (auto& c : cases) {
    EXPECT_FALSE(Run(c.step)) << c.step;
    EXPECT_NE(lines_.back().find(c.why), std::string::npos) << lines_.back();
  }
  // Still only the click on "Again": the refused steps pressed nothing.
  EXPECT_EQ(clicked_.size(), 1u);
}

TEST_F(ScenarioTexts, WaitForATextAnywhere) {
  Node* n = MakeRect(menu_, "Status", {100, 900, 300, 100});
  auto* late = n->AddComponent<LateLabel>();
  late->text = n->AddComponent<Text>();
  // The label changes at 0.5 s, so 0.2 s is too short. The next run continues on the same engine
  // clock and needs only the remaining 0.3 s or so.
  EXPECT_FALSE(Run(R"([{"waitFor": {"text": "Ready"}, "timeout": 0.2}])"));
  EXPECT_NE(lines_.back().find("no active node shows \"Ready\""), std::string::npos) << lines_.back();
  EXPECT_TRUE(Run(R"([{"waitFor": {"text": "Ready"}, "timeout": 2}])")) << lines_.back();
  // The text still reads "Ready", but an inactive node does not count as showing it.
  n->SetActive(false);
  EXPECT_FALSE(Run(R"([{"waitFor": {"text": "Ready"}, "timeout": 0.1}])"));
}

TEST_F(ScenarioTexts, SetAssetChangesOnlyTheGivenFields) {
  auto* settings = AssetDatabase::Instance().Create<ScriptedSettings>("test/scripted");
  EXPECT_TRUE(Run(R"([{"setAsset": {"asset": "test/scripted", "fields": {"failNextLoads": 2, "noFill": true}}}])"))
      << lines_.back();
  EXPECT_EQ(settings->failNextLoads, 2);
  EXPECT_TRUE(settings->noFill);
  EXPECT_FLOAT_EQ(settings->loadDelay, 0.5f);
  // A field the type does not have fails the step, and the message must name it.
  EXPECT_FALSE(Run(R"([{"setAsset": {"asset": "test/scripted", "fields": {"fillRate": 1}}}])"));
  EXPECT_NE(lines_.back().find("fillRate"), std::string::npos) << lines_.back();
  // An unknown asset is a failure even when there are no fields to set.
  EXPECT_FALSE(Run(R"([{"setAsset": {"asset": "test/nothing", "fields": {}}}])"));
}
