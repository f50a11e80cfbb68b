#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"

/// A fresh engine per test, with the log captured (and muted on stderr). Everything a test changes in the engine
/// (assets, schedulers, input, the data folder, installed services...) goes with its engine: nothing to reset.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Data files of the tests (tests/data) instead of the game's, for this test's engine.
  void UseTestData();

  engine::StderrMute quiet_;
  std::unique_ptr<engine::Engine> engine_;
  engine::CaptureSink log_;
};
