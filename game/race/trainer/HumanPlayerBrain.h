#pragma once
#include <deque>
#include <vector>

#include "engine/math/Math.h"
#include "game/race/BallControllerBrain.h"

namespace engine {
class Collider2D;
}
class ObstacleMovement;

/// Plays like a person looking at the screen: the trainer's model of a human player (`--player human`).
///
/// Every `decisionInterval` it looks at the obstacles on screen (up to `sight` above the ball) and asks what a player
/// asks: keeping the finger down from the moment my hand can act (one reaction time from now), do I get through the
/// next `lookAhead` seconds of the course, or could I at least still stop short at my next look? If so it holds; if
/// not, it waits, unless waiting runs into something sooner (a sweeper at the ball's height), when it goes. It judges
/// with a person's errors: each obstacle's motion and the ball's swing are seen up to `timingError` seconds early or
/// late, the clearance it wants is drawn from `margin` at every look, and with `misjudgeChance` a look decides the
/// wrong way and the hand stays with that choice for a while. What it decides reaches the finger one reaction time
/// later, drawn from `reactionTime` for every change. In fever or the booster it simply holds. Every draw comes from
/// the seeded source, so a seed replays the race.
class HumanPlayerBrain : public BrainWithClone<HumanPlayerBrain> {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStart() override;
  bool InputFlag() override;
  void CopyFrom(const HumanPlayerBrain& o) {
    reactionTime = o.reactionTime;
    decisionInterval = o.decisionInterval;
    lookAhead = o.lookAhead;
    sight = o.sight;
    margin = o.margin;
    timingError = o.timingError;
    misjudgeChance = o.misjudgeChance;
    misjudgeLength = o.misjudgeLength;
  }

  // Asset settings.
  /// Seconds from a decision to the finger's change, drawn for each change.
  BrainRange reactionTime{0.2f, 0.3f};
  /// Seconds between two looks at the screen.
  float decisionInterval = 0.08f;
  /// Seconds of the way ahead (after the reaction time) a look judges.
  float lookAhead = 1.0f;
  /// World units above the ball's centre that the screen shows.
  float sight = 13.8f;
  /// World units of clearance around the ball a look wants, drawn at every look.
  BrainRange margin{0.05f, 0.25f};
  /// Seconds: how early or late the motion of each obstacle, and the ball's swing, is judged (uniform, ±).
  float timingError = 0.08f;
  /// The chance that a look decides the wrong way...
  float misjudgeChance = 0.03f;
  /// ...and the seconds the hand then keeps to that choice.
  BrainRange misjudgeLength{0.3f, 0.6f};

 private:
  /// One obstacle's collider as a look sees it.
  struct Seen {
    const engine::Collider2D* collider;
    const ObstacleMovement* move;
    float error;  // seconds early (+) or late (-) its motion is judged
  };
  struct Change {
    double at;
    bool down;
  };
  void Look();
  /// Seconds until the ball, as wide as `radius`, is first seen to touch an obstacle when the finger does what is
  /// already planned until `react`, then holds for `holdFor` seconds and lets go; a large number when nothing is
  /// touched within react + lookAhead.
  float FirstTouch(float holdFor, float react, double now, float radius) const;
  bool Touches(const Seen& s, engine::Vec2 ball, float radius, float t) const;
  bool FingerAt(double t) const;

  std::vector<Seen> seen_;
  std::vector<engine::Collider2D*> hits_;  // reused by every look
  std::deque<Change> planned_;
  bool finger_ = false;
  bool intent_ = false;
  double nextLook_ = 0;
  float radius_ = 0.5f;  // the ball's own
  float clearance_ = 0;
  float swingError_ = 0;
};
