/*
 * Checks that the debug lobby writes a course's levels into its input field on start and that
 * Setup reads the typed text back into the course.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/race/MapGenerateData.h"
#include "game/race/trainer/LobbySetup.h"
#include "game/support/StartupFixture.h"

namespace {

TEST_F(StartupTest, DebugLobbyShowsTheCourseLevelsAndAppliesWhatWasTyped) {
  MapGenerateData course;
  course.generateLevel = {0, 1, 2, 1, 0};
  engine::Node* n = canvas_->CreateChild("Levels");
  n->AddComponent<engine::RectTransform>();
  auto* field = n->AddComponent<engine::InputField>();
  auto* lobby = n->AddComponent<LobbySetup>();
  lobby->inputField = field;
  lobby->generateData = &course;
  Frames(1);
  EXPECT_EQ(field->text(), "0 1 2 1 0 ");

  struct Case {
    const char* typed;
    std::vector<int> levels;
  };
  // The cases share one course: 7 is cut to 3, x is dropped, and an empty text brings back 0 1 2 1
  // 0 instead of the previous 1 3 2.
  for (const Case& c : {Case{"3 3 0", {3, 3, 0}}, Case{"1 7 x 2", {1, 3, 2}}, Case{"", {0, 1, 2, 1, 0}}}) {
    field->SetText(c.typed);
    lobby->Setup();
    EXPECT_EQ(course.generateLevel, c.levels) << c.typed;
  }
}

}  // namespace
