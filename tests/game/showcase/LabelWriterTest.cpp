/*
 * Checks how a writer turns values and flags into label text. A non-empty value replaces each slot
 * in the format, an empty one shows emptyText instead, and flags pick one of two fixed texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/object/Scene.h"
#include "engine/ui/Text.h"
#include "game/showcase/LabelWriter.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

using LabelWriterTest = EngineTest;

TEST_F(LabelWriterTest, WritesValuesThroughTheFormatAndFlagsAsTheirTexts) {
  Scene* scene = engine_->scenes().CreateScene("Labels");
  Text* label = scene->CreateRoot("Label")->AddComponent<Text>();
  auto* writer = scene->CreateRoot("Writer")->AddComponent<LabelWriter>();
  writer->label.Reset(label);
  writer->emptyText = "안녕하세요!";

  struct Case {
    const char* format;
    const char* value;
    const char* shows;
  };
  const Case cases[] = {
      {"Hello, {v}!", "Mina", "Hello, Mina!"},
      {"{v} · {v}", "요를라", "요를라 · 요를라"},
      {"{v}{v}", "{v}", "{v}{v}"},  // a value is not expanded again
      {"no slot", "Mina", "no slot"},
      {"Hello, {v}!", "", "안녕하세요!"},
  };
  // One writer serves all rows; the last one leaves "Hello, {v}!" as the format.
  for (const Case& c : cases) {
    writer->format = c.format;
    writer->Show(c.value);
    EXPECT_EQ(label->text, c.shows) << c.format << " with \"" << c.value << "\"";
  }

  writer->trueText = "Bubbles on";
  writer->falseText = "Bubbles off";
  // The flag text appears as it stands, although that format is still set.
  writer->ShowFlag(false);
  EXPECT_EQ(label->text, "Bubbles off");
  writer->ShowFlag(true);
  EXPECT_EQ(label->text, "Bubbles on");

  writer->label.Reset();
  writer->Show("nobody listens");  // no label: nothing to write, nothing breaks
  // The old label keeps its last text, which shows that the writer let go of it.
  EXPECT_EQ(label->text, "Bubbles on");
}

}  // namespace
