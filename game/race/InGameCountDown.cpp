#include "game/race/InGameCountDown.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/core/AudioSetter.h"
#include "game/core/State.h"
#include "game/race/Ball.h"
#include "game/race/InGameManager.h"

YORLA_TYPE(InGameCountDown, StateBehaviour, inGameManager, countDownText, goText, startFX, countDownSFX, startSFX)
    .Method("StartCountdown", &InGameCountDown::StartCountdown);

void InGameCountDown::StartCountdown() {
  if (!inGameManager) return;
  auto& list = inGameManager->ballList;
  list.clear();
  // Balls whose machines are not initialized yet take no part in the race.
  for (Ball* b : engine::SceneManager::Instance().FindObjectsOfType<Ball>(true))
    if (b->isConnected()) list.emplace_back(b);
  if (countDownText) countDownText->node().SetActive(true);
  HideGo();
  StopRoutine(running_);  // a second start restarts the countdown instead of running two
  running_ = StartRoutine(Countdown());
}

engine::Routine InGameCountDown::Countdown() {
  for (int waited = 0; waited < 3; ++waited) {
    if (countDownText) countDownText->text = std::to_string(3 - waited);
    if (countDownSFX) countDownSFX->PlayOneShot();
    co_await engine::WaitSeconds(1);
  }
  engine::Log::Info("Start!!");
  if (startFX) startFX->Play();
  if (startSFX) startSFX->PlayOneShot();
  if (countDownText) countDownText->node().SetActive(false);
  ShowGo();
  // The racing state's enter handlers run before any ball starts.
  if (connectedState) connectedState->MakeTransition(0);
  for (auto& b : inGameManager->ballList)
    if (b) b->StartRace();
}

void InGameCountDown::ShowGo() {
  engine::Text* go = goText.get();
  if (!go) return;
  namespace tw = engine::tween;
  HideGo();
  go->color.a = 1;
  go->node().SetLocalScale({1.4f, 1.4f, 1});
  go->node().SetActive(true);
  goPop_ = tw::ScaleTo(go->node(), 1.f, 0.25f).SetEase(tw::Ease::OutBack);
  // It only marks the start: gone within a second, whatever the race does meanwhile.
  engine::Ref<engine::Text> shown(go);
  goFade_ = tw::FadeTo(*go, 0.f, kGoSeconds - 0.5f).SetDelay(0.5f).OnComplete([shown] {
    if (engine::Text* t = shown.get()) t->node().SetActive(false);
  });
}

void InGameCountDown::HideGo() {
  goPop_.Kill();
  goFade_.Kill();
  if (goText) goText->node().SetActive(false);
}
