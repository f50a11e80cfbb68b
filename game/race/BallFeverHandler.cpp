/*
 * Counts capsules and runs the fever they start. The fourth capsule asks the state machine for
 * fever; entering that state fills the timer, each update drains it, and running out asks for the
 * way back. The count stays at 4 throughout fever and is cleared on leaving, which lets the next
 * four capsules start another.
 */
#include "game/race/BallFeverHandler.h"

#include <algorithm>
#include <memory>

#include "engine/object/Recycled.h"
#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "game/core/CharacterUnlockEventArg.h"
#include "game/core/CoreMessage.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/State.h"
#include "game/race/Ball.h"

YORLA_TYPE(BallFeverHandler, StateBehaviour, ball, isTutorial, normalState, boosterState)
    .Method("StartFeverState", &BallFeverHandler::StartFeverState)
    .Method("LoseAllFever", &BallFeverHandler::LoseAllFever);

void BallFeverHandler::Start() {
  isPlayer = ball && ball->node().CompareTag("PlayerBall");
  coreMessageSender = GetComponent<CoreMessageSender>();
  if (!coreMessageSender) coreMessageSender = node().AddComponent<CoreMessageSender>();
}

void BallFeverHandler::SetFeverCount(int n) {
  feverCount_ = n;
  OnFeverCountChanged.Invoke(n);
}

void BallFeverHandler::SendFeverTime(float seconds) {
  if (isPlayer && coreMessageSender)
    coreMessageSender->SendCoreMessage(CoreMessage::PLAYER_FEVER_TIME,
                                       engine::MakeRecycled<CharacterUnlockEventArg>(seconds));
}

void BallFeverHandler::GetFeverCapsule() {
  if (isPlayer && inFeverState) {
    float step = isTutorial ? kPlayerFeverBonus * 10.f : kPlayerFeverBonus;
    // Time is topped up but never beyond a full fever: with 2.6 s left, a 0.75 s bonus gives 3,
    // not 3.35. In the tutorial the bonus is 7.5 s and the limit 30.
    feverTimer = std::min(feverTimer + step, feverTime());
    SendFeverTime(step);  // the full step, even when the cap cut it
  }
  if (feverCount_ <= 3) {
    SetFeverCount(feverCount_ + 1);
    if (feverCount_ == 4) StartFeverState();
  }
}

void BallFeverHandler::StartFeverState() {
  // Only the request from the current state takes effect; both lead to fever.
  if (normalState) normalState->MakeTransition(0);
  if (boosterState) boosterState->MakeTransition(1);
}

void BallFeverHandler::LoseFever(int num) { SetFeverCount(std::max(0, feverCount_ - num)); }

void BallFeverHandler::OnStateEnter() {
  inFeverState = true;
  feverTimer = feverTime();
  SendFeverTime(feverTime());
}

void BallFeverHandler::OnStateUpdate() {
  feverTimer -= engine::Time::deltaTime();
  // Without the small tolerance, a rounding rest after 180 steps could hold fever for one more
  // frame.
  if (feverTimer <= 1e-4f && connectedState) connectedState->MakeTransition(0);  // float steps of 1/60 s
}

void BallFeverHandler::OnStateExit() {
  SetFeverCount(0);
  inFeverState = false;
}
