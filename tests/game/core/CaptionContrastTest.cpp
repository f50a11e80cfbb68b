/*
 * Checks how well a caption stands out from what is drawn behind it on a control. Fixed colour
 * pairs first pin the ratio arithmetic, then a small hand-built canvas pins which texts
 * ButtonCaptions reports, which background each is measured against and which minimum it must
 * reach. The last test makes the same call on the trees built from the data directory's JSON files
 * and lists each caption that falls short. Build hands out raw node pointers, so the vectors
 * owning the trees must outlive that call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/object/Loader.h"
#include "engine/object/Scene.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/support/CaptionContrast.h"
#include "support/EngineFixture.h"

namespace fs = std::filesystem;
using engine::Color;

namespace {

TEST(CaptionContrast, RatiosFollowTheWcagFormula) {
  struct Case {
    Color a, b;
    double ratio;
  } cases[] = {
      {{1, 1, 1}, {0, 0, 0}, 21.0},
      {{0, 0, 0}, {1, 1, 1}, 21.0},
      {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 1.0},
      {{1, 1, 1}, {1, 0.835f, 0.29f}, 1.41},  // white on the yellow buttons
      {{1, 1, 1}, {0.463f, 0.463f, 0.463f}, 4.54},
  };
  // The expected ratios are rounded to two decimals, hence the 0.01 tolerance. Black and white
  // give (1 + 0.05) / (0 + 0.05) = 21, and the swapped pair shows that argument order does not
  // matter.
  for (const Case& c : cases) EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01);
}

class CaptionContrastOf : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canvas_ = engine_->scenes().CreateScene("Screen")->CreateRoot("Canvas");
    canvas_->AddComponent<engine::Canvas>();
    canvas_->AddComponent<engine::RectTransform>()->SetSizeDelta({720, 1280});
  }
  engine::Node* Box(engine::Node* parent, const std::string& name, engine::Vec2 size) {
    engine::Node* n = parent->CreateChild(name);
    n->AddComponent<engine::RectTransform>()->SetSizeDelta(size);
    return n;
  }
  // The node is named after its text, so the reported path ends in the caption itself, as in
  // "Canvas/Yellow/White".
  engine::Text* Caption(engine::Node* parent, const std::string& text, Color color, int size, bool bold) {
    auto* t = Box(parent, text, {300, 80})->AddComponent<engine::Text>();
    t->text = text;
    t->color = color;
    t->fontSize = size;
    if (bold) t->font = engine::Font::Bold();
    return t;
  }
  engine::Node* canvas_ = nullptr;
};

/// Captions on a shipped yellow button and on a plain dark one, a caption behind a see-through hit area, and a text
/// that is no caption.
TEST_F(CaptionContrastOf, EachCaptionIsReadAgainstTheImageItSitsOn) {
  const Color white{1, 1, 1}, navy{0.11f, 0.2f, 0.38f};
  engine::Node* yellow = Box(canvas_, "Yellow", {420, 100});
  yellow->AddComponent<engine::Image>()->sprite = engine::Sprite::Get("ui/button_yellow");
  yellow->AddComponent<engine::Button>();
  Caption(yellow, "White", white, 44, true);
  Caption(yellow, "Navy", navy, 30, false);
  engine::Node* dark = Box(canvas_, "Dark", {420, 100});
  dark->AddComponent<engine::Image>()->color = {0.3f, 0.3f, 0.3f, 1};
  // The toggle sits on the nearly clear tab while the visible colour belongs to its parent, so the
  // control and the background have to be found on different nodes.
  engine::Node* tab = Box(dark, "Tab", {200, 100});
  tab->AddComponent<engine::Image>()->color = {1, 1, 1, 0.01f};  // only catches touches
  tab->AddComponent<engine::Toggle>();
  Caption(tab, "Faint", {1, 1, 1, 0.5f}, 30, false);
  Caption(canvas_, "Title", white, 30, false);  // on no control

  std::vector<CaptionOnButton> got = ButtonCaptions({canvas_});
  // Four texts exist but Title has no control above it. The indexes below rely on the captions
  // coming back in tree order: White, Navy, Faint.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].path, "Canvas/Yellow/White");
  EXPECT_LT(got[0].ratio, 1.6);
  EXPECT_EQ(got[0].required, 3.0);  // bold from 37 units is large
  EXPECT_GT(got[1].ratio, 7.0);
  EXPECT_EQ(got[1].required, 4.5);
  EXPECT_EQ(got[2].path, "Canvas/Dark/Tab/Faint");
  // Half-transparent white over the 0.3 grey is blended before measuring: 0.5 * 1 + 0.5 * 0.3 =
  // 0.65.
  EXPECT_NEAR(got[2].ratio, ContrastRatio({0.65f, 0.65f, 0.65f}, {0.3f, 0.3f, 0.3f}), 0.01);
}

/// Every prefab and scene the game ships, built as the data check builds them.
std::vector<engine::Node*> Build(std::vector<std::unique_ptr<engine::Node>>& prefabs,
                                 std::vector<std::unique_ptr<engine::Scene>>& scenes) {
  const fs::path data = engine::DataDir();
  std::vector<fs::path> files;
  for (auto& e : fs::recursive_directory_iterator(data))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory iteration has no fixed order; sorting keeps the failure report the same from run to
  // run.
  std::sort(files.begin(), files.end());
  std::vector<engine::Node*> roots;
  for (const fs::path& f : files) {
    // The first folder below the data directory decides how a file is built; files under other
    // folders are skipped.
    const std::string kind = fs::relative(f, data).begin()->string();
    if (kind == "prefabs") {
      const std::string name = fs::relative(f, data / "prefabs").replace_extension("").generic_string();
      prefabs.push_back(engine::Loader::BuildPrefab(*engine::Loader::GetPrefab(name)));
      // The file name goes in front of the root's name, so a path in the failure message tells
      // which prefab or scene to open.
      prefabs.back()->name = name + ":" + prefabs.back()->name;
      roots.push_back(prefabs.back().get());
    } else if (kind == "scenes") {
      // The scene owns its roots and is held by pointer, so the node pointers collected below stay
      // good when this vector grows.
      scenes.push_back(std::make_unique<engine::Scene>(f.stem().string()));
      engine::Loader::BuildScene(*scenes.back(), f.string(), true);
      for (auto& r : scenes.back()->roots()) {
        r->name = f.stem().string() + ":" + r->name;
        roots.push_back(r.get());
      }
    }
  }
  return roots;
}

TEST_F(CaptionContrastOf, EveryShippedCaptionReadsAgainstItsButton) {
  // The database is a shared instance, so the setting is turned back on right after the build for
  // whatever loads assets next.
  engine::AssetDatabase::Instance().SetEnableOnLoad(false);
  std::vector<std::unique_ptr<engine::Node>> prefabs;
  std::vector<std::unique_ptr<engine::Scene>> scenes;
  const std::vector<CaptionOnButton> captions = ButtonCaptions(Build(prefabs, scenes));
  engine::AssetDatabase::Instance().SetEnableOnLoad(true);
  // Without this floor the test would pass when no captions were found, because the loop below
  // would have nothing to reject.
  EXPECT_GT(captions.size(), 40u) << "the shipped buttons' captions were not found";
  std::string unread;
  for (const CaptionOnButton& c : captions)
    if (c.ratio < c.required) {
      char ratio[64];
      std::snprintf(ratio, sizeof ratio, "%.2f:1, needs %.1f:1", c.ratio, c.required);
      unread += "\n  " + c.path + " \"" + c.text + "\": " + ratio;
    }
  // Failures are gathered first, so one run names each faint caption with its ratio and its
  // minimum.
  EXPECT_TRUE(unread.empty()) << "captions too faint on their buttons:" << unread;
}

}  // namespace
