/*
 * Checks the easing curves against facts worked out independently of the library: their end
 * points, one inner value per curve, and how far the back curves leave the range from 0 to 1.
 * Evaluate is a plain function of curve and time, so the tests share nothing but the list of
 * curves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/tween/Ease.h"

namespace engine::tween {
namespace {

// Written out by hand: a curve added to Ease is tested only once it is listed here and in the
// table of the next test.
constexpr Ease kAll[] = {Ease::Linear,    Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad, Ease::InCubic,
                         Ease::OutCubic,  Ease::InOutCubic, Ease::InQuart,    Ease::OutQuart,  Ease::InOutQuart,
                         Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint, Ease::InCirc,    Ease::OutCirc,
                         Ease::InOutCirc, Ease::InBack,     Ease::OutBack,    Ease::InOutBack, Ease::InSine,
                         Ease::OutSine,   Ease::InOutSine};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (Ease e : kAll) {
    EXPECT_NEAR(Evaluate(e, 0.f), 0.f, 1e-5f) << static_cast<int>(e);
    EXPECT_NEAR(Evaluate(e, 1.f), 1.f, 1e-5f) << static_cast<int>(e);
    EXPECT_NEAR(Evaluate(e, -2.f), Evaluate(e, 0.f), 1e-6f) << "clamped below";
    EXPECT_NEAR(Evaluate(e, 3.f), Evaluate(e, 1.f), 1e-6f) << "clamped above";
  }
}

TEST(Ease, CurvesMatchTheirDefinitionsAtAQuarter) {
  // Closed forms of the usual curves at t = 0.25, worked out apart from the library (s = 1.70158 for back).
  const double s = 1.70158, s2 = s * 1.525, pi = 3.14159265358979;
  // A quarter lies off the middle, where in and out forms give different values: InQuad 0.0625,
  // OutQuad 0.4375. For the in-out curves it falls into the first half, so only that half's
  // formula is checked; InOutQuart gives 8 * 0.25^4 = 0.03125.
  const struct {
    Ease ease;
    double expected;
  } cases[] = {
      {Ease::Linear, 0.25},
      {Ease::InQuad, 0.0625},
      {Ease::OutQuad, 1 - 0.75 * 0.75},
      {Ease::InOutQuad, 2 * 0.0625},
      {Ease::InCubic, 0.015625},
      {Ease::OutCubic, 1 - std::pow(0.75, 3)},
      {Ease::InOutCubic, 4 * std::pow(0.25, 3)},
      {Ease::InQuart, std::pow(0.25, 4)},
      {Ease::OutQuart, 1 - std::pow(0.75, 4)},
      {Ease::InOutQuart, 8 * std::pow(0.25, 4)},
      {Ease::InQuint, std::pow(0.25, 5)},
      {Ease::OutQuint, 1 - std::pow(0.75, 5)},
      {Ease::InOutQuint, 16 * std::pow(0.25, 5)},
      {Ease::InCirc, 1 - std::sqrt(1 - 0.0625)},
      {Ease::OutCirc, std::sqrt(1 - 0.75 * 0.75)},
      {Ease::InOutCirc, (1 - std::sqrt(1 - 0.25)) / 2},
      {Ease::InBack, 0.0625 * ((s + 1) * 0.25 - s)},
      {Ease::OutBack, 1 + 0.5625 * ((s + 1) * -0.75 + s)},
      {Ease::InOutBack, 0.5 * (0.25 * ((s2 + 1) * 0.5 - s2))},
      {Ease::InSine, 1 - std::cos(0.25 * pi / 2)},
      {Ease::OutSine, std::sin(0.25 * pi / 2)},
      {Ease::InOutSine, (1 - std::cos(0.25 * pi)) / 2},
  };
  for (const auto& c : cases) EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.expected, 1e-5) << static_cast<int>(c.ease);
}

TEST(Ease, BackOutOvershootsAndBackInDipsBelowZero) {
  // Start values inside the curves' range, so the loop has to find the real extremes. OutBack is
  // InBack turned around, which is why the peak of 1.1 and the dip of -0.1 match.
  float highest = 0, lowest = 1;
  for (int i = 0; i <= 1000; ++i) {
    highest = std::max(highest, Evaluate(Ease::OutBack, i / 1000.f));
    lowest = std::min(lowest, Evaluate(Ease::InBack, i / 1000.f));
  }
  // The standard overshoot of s = 1.70158 is 10 %.
  EXPECT_NEAR(highest, 1.1f, 0.001f);
  EXPECT_NEAR(lowest, -0.1f, 0.001f);
}

}  // namespace
}  // namespace engine::tween
