/*
 * Starts each test with empty asset and prefab stores and a new engine, then destroys the engine
 * before clearing them again and undoes the log and environment changes.
 */
#include "support/EngineFixture.h"

#include <cstdlib>

#include "engine/object/Asset.h"
#include "engine/object/Loader.h"

void EngineTest::SetUp() {
  engine::Log::SetStderr(false);
  engine::AssetDatabase::Instance().Clear();
  engine::Loader::ClearPrefabs();
  engine_ = std::make_unique<engine::Engine>();
}

void EngineTest::TearDown() {
  engine_.reset();
  engine::AssetDatabase::Instance().Clear();
  engine::Loader::ClearPrefabs();
  unsetenv("YORLA_DATA");
  engine::Log::SetStderr(true);
}

void EngineTest::UseTestData() {
  setenv("YORLA_DATA", YORLA_TEST_DATA_DIR, 1);
  engine::Loader::ClearPrefabs();
}
