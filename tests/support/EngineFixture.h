#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"

/// A fresh engine per test with the log captured (and muted on stderr) and the test data folder.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Data files of the tests (tests/data) instead of the game's.
  void UseTestData();

  std::unique_ptr<engine::Engine> engine_;
  engine::CaptureSink log_;
};
