/*
 * Gives a test its own engine and destroys it afterwards; test data is opt-in.
 */
#include "support/EngineFixture.h"

#include "engine/object/Loader.h"

void EngineTest::SetUp() { engine_ = std::make_unique<engine::Engine>(); }

void EngineTest::TearDown() { engine_.reset(); }

void EngineTest::UseTestData() { engine::SetDataDir(YORLA_TEST_DATA_DIR); }
