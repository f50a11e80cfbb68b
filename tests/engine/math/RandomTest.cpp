/*
 * Checks seeded random draws for their range ends and repeatability, and two math helpers for
 * settling on a target and measuring angles.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/math/Math.h"
#include "engine/math/Random.h"

using engine::Random;

TEST(Random, IntegerRangeNeverReturnsItsUpperEndAndCoversTheRest) {
  Random::Seed(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(-5, 5);
    ASSERT_GE(v, -5);
    ASSERT_LT(v, 5);
    seen.insert(v);
  }
  // -5 to 4 is 10 integers; with 2000 draws, missing one is very unlikely.
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(Random::Range(3, 3), 3);  // an empty range gives its start
}

TEST(Random, SameSeedSameDrawsAndRealsStayInTheClosedRange) {
  Random::Seed(42);
  float a = Random::Range(0.f, 180.f);
  int b = Random::Range(0, 100);
  Random::Seed(42);
  EXPECT_EQ(Random::Range(0.f, 180.f), a);
  EXPECT_EQ(Random::Range(0, 100), b);
  for (int i = 0; i < 1000; ++i) {
    float v = Random::Range(0.5f, 1.f);
    ASSERT_GE(v, 0.5f);
    ASSERT_LE(v, 1.f);
  }
}

// 240 steps of 1/60 s give 4 s to settle, about 13 times the 0.3 s smoothing time.
TEST(Math, SmoothDampReachesTheTargetWithoutOvershoot) {
  float v = 0, x = 0;
  for (int i = 0; i < 240; ++i) {
    x = engine::math::SmoothDamp(x, 10.f, v, 0.3f, 1.f / 60);
    ASSERT_LE(x, 10.f);
  }
  EXPECT_NEAR(x, 10.f, 1e-3f);
  EXPECT_FLOAT_EQ(engine::math::Angle({0, 1}, {1, 0}), 90.f);
  // The length of 2 shows that magnitude does not affect the angle.
  EXPECT_FLOAT_EQ(engine::math::Angle({0, 1}, {0, -2}), 180.f);
}
