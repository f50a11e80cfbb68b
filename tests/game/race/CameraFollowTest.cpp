/*
 * Moves a player by small and large steps and checks when the camera glides and when it jumps. The
 * follower is tied to a state of a machine, so a one-state machine is built and started first.
 */
#include <gtest/gtest.h>

#include "game/race/CameraFollowPlayer.h"
#include "game/race/RaceFixture.h"

// The camera smooths the climb but follows a respawn (a jump back to the checkpoint) at once, so the ball never
// leaves the screen.
TEST_F(RaceTest, CameraSmoothsTheClimbAndFollowsAJumpBackAtOnce) {
  auto* machineNode = scene_->CreateRoot("Machine");
  // Kept inactive while it is put together, so that it wakes with its state list already filled.
  machineNode->SetActive(false);
  auto* fsm = machineNode->AddComponent<FiniteStateMachine>();
  auto* state = machineNode->CreateChild("Racing")->AddComponent<State>();
  state->connectedFSM.Reset(fsm);
  fsm->stateList.emplace_back(state);
  machineNode->SetActive(true);
  auto* follow = camera_->node().AddComponent<CameraFollowPlayer>();
  follow->connectedFSM.Reset(fsm);
  follow->connectedState.Reset(state);
  // Switched off and on again now that its machine and state are set.
  follow->SetEnabled(false);
  follow->SetEnabled(true);
  // Moves beyond 6 units are followed at once: the step of 3 to height 43 is smoothed, while the
  // fall to 20 is not.
  follow->snapDistance = 6;
  engine::Node* player = scene_->CreateRoot("PlayerBall");
  player->tag = "PlayerBall";
  player->SetLocalPosition({0, 40, 0});
  Frames(1);
  fsm->Initialize();
  Frames(1);
  EXPECT_NEAR(camera_->node().position().y, 40, 0.01) << "40 units away: followed at once";
  player->SetLocalPosition({0, 43, 0});
  Frames(1);
  const float y = camera_->node().position().y;
  EXPECT_GT(y, 40.f);
  EXPECT_LT(y, 42.f) << "a small move is smoothed";
  player->SetLocalPosition({0, 20, 0});
  Frames(1);
  EXPECT_NEAR(camera_->node().position().y, 20, 0.01);
}
