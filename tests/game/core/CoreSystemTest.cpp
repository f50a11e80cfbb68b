/*
 * Checks what the static lookup answers over time: null with no instance, the cached newest one
 * while it lives, then another found in a loaded scene once that one is destroyed. A frame is run
 * after each Destroy so that the removal is complete before the next lookup.
 */
#include <gtest/gtest.h>

#include "engine/object/Scene.h"
#include "game/core/CoreSystem.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class CoreSystemLookup : public EngineTest {};

TEST_F(CoreSystemLookup, CachesTheLiveLocatorAndSearchesAgainOnceItIsGone) {
  EXPECT_EQ(CoreSystem::GetInstance(), nullptr);
  Scene* core = engine_->scenes().CreateScene("Core");
  Node* first = core->CreateRoot("Core");
  auto* a = first->AddComponent<CoreSystem>();
  Scene* other = engine_->scenes().CreateScene("Other");
  auto* b = other->CreateRoot("Spare")->AddComponent<CoreSystem>();
  EXPECT_EQ(CoreSystem::GetInstance(), b);  // the last one created cached itself
  engine_->scenes().Destroy(&b->node());
  engine_->RunFrames(1);
  EXPECT_EQ(CoreSystem::GetInstance(), a);  // found among the loaded scenes
  engine_->scenes().Destroy(first);
  engine_->RunFrames(1);
  EXPECT_EQ(CoreSystem::GetInstance(), nullptr);
}

}  // namespace
