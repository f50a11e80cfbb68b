#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/script/Scenario.h"
#include "engine/time/WallClock.h"
#include "support/EngineFixture.h"

using namespace engine;

TEST(ScenarioParse, MalformedFilesNameTheStep) {
  struct Case {
    const char* text;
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
      {"[{\"expectText\": {\"node\": \"A\"}}]", "step 1: expectText needs"},
      {"[{\"timeout\": 3}]", "step 1: no verb"},
  };
  for (auto& c : cases) {
    try {
      ParseScenario(c.text);
      ADD_FAILURE() << c.text << " parsed";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

class ScenarioRun : public EngineTest {
 protected:
  bool Run(const std::string& text) {
    lines.clear();
    ScenarioDriver::Services services;
    services.nodeCenter = [](Node& n) -> std::optional<Vec2> { return Vec2{n.localPosition().x, n.localPosition().y}; };
    services.nodeText = [this](Node& n) -> std::optional<std::string> {
      if (n.name == "Label") return label;
      return std::nullopt;
    };
    ScenarioDriver d(*engine_, services, [this](const std::string& l) { lines.push_back(l); });
    return d.Run(ParseScenario(text));
  }
  std::vector<std::string> lines;
  std::string label = "3";
};

namespace {
struct TouchProbe : Component {
  int framesDown = 0;
  Vec2 lastPos;
  void Update() override {
    if (Input::touchCount() > 0) {
      ++framesDown;
      lastPos = Input::touchPosition();
    }
    if (Input::touchEnded()) Log::Info("Rank data saved!");
  }
};
}  // namespace

TEST_F(ScenarioRun, StepsPassAndReportOneLineEach) {
  Scene* s = engine_->scenes().CreateScene("Main");
  Node* btn = s->CreateRoot("Button");
  btn->SetLocalPosition({100, 200, 0});
  s->CreateRoot("Label");
  auto* probe = s->CreateRoot("Probe")->AddComponent<TouchProbe>();
  WallClock::Set(WallClock::TimePoint{});
  bool ok = Run(R"([{"tap": "Main/Button"}, {"hold": 0.5}, {"expectText": {"node": "Label", "equals": "3"}},
                   {"expectScene": "Main"}, {"advanceClock": 900},
                   {"expectLog": "Rank data saved!"}])");
  EXPECT_TRUE(ok);
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.back(), "scenario passed: 6 steps");
  EXPECT_EQ(probe->lastPos, Vec2(100, 200));
  EXPECT_EQ(probe->framesDown, 1 + 30);
  EXPECT_EQ(WallClock::Now(), WallClock::TimePoint{} + std::chrono::seconds(900));
  WallClock::Reset();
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
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(c.line), std::string::npos) << lines.back();
    EXPECT_EQ(lines.back().rfind("FAIL", 0), 0u);
  }
}
