/*
 * Builds labels whose setter picks one of two faces from a shared font set, runs a frame and
 * compares the fonts the texts ended up with. A setter without a text or a set goes through the
 * same frame and must leave the log empty.
 */
#include <gtest/gtest.h>

#include "engine/object/Asset.h"
#include "engine/object/Scene.h"
#include "engine/render/Font.h"
#include "engine/ui/Text.h"
#include "game/core/FontSetter.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class FontSetterStart : public EngineTest {};

TEST_F(FontSetterStart, GivesTheTextTheChosenFaceAndLeavesOtherObjectsAlone) {
  auto* set = AssetDatabase::Instance().Create<FontSet>("core/fonts");
  set->normal = Font::Normal();
  set->bold = Font::Bold();
  Scene* s = engine_->scenes().CreateScene("S");
  struct Case {
    FontType type;
    Font* expected;
  };
  std::vector<std::pair<Text*, Font*>> texts;
  for (const Case& c : {Case{FontType::BOLD, Font::Bold()}, Case{FontType::NORMAL, Font::Normal()}}) {
    Node* n = s->CreateRoot("Label");
    auto* text = n->AddComponent<Text>();
    // Cleared first, so a match after the frame comes from the setter and not from a default font.
    text->font = nullptr;
    auto* setter = n->AddComponent<FontSetter>();
    setter->fontType = c.type;
    setter->fontSet = set;
    texts.emplace_back(text, c.expected);
  }
  auto* bare = s->CreateRoot("Bare")->AddComponent<FontSetter>();  // no text and no set: nothing to do
  bare->fontType = FontType::BOLD;
  engine_->RunFrames(1);
  for (auto& [text, expected] : texts) EXPECT_EQ(text->font, expected);
  EXPECT_TRUE(log_.lines.empty());
}

}  // namespace
