/*
 * Draws the fever gauge in two styles, both fed by the fever handler. Outside fever, its count
 * event drives OnCount, which shows the capsules held. During fever, OnStateUpdate takes over and
 * derives the fill from the handler's timer. Both styles subscribe in Start under their own
 * pointer and must unsubscribe in OnDestroy, or the handler would call into a destroyed gauge.
 */
#include "game/race/FeverUI.h"

#include <cmath>

#include "engine/object/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/core/State.h"
#include "game/race/Ball.h"
#include "game/race/BallFeverHandler.h"
#include "game/race/GaugeEffects.h"

YORLA_TYPE(FeverUI, StateBehaviour, playerBall, feverHandler, capsules, seafoods, emptyGauge, filledGauge, feverFire,
           feverFocus, focusScale, feverText);

YORLA_TYPE(FeverUIType2, StateBehaviour, feverGauge, feverHandler, clearState, redColor, blinkColor);

using engine::tween::Ease;

void FeverUI::Start() {
  for (size_t i = 0; i < capsules.size(); ++i) SlotOff(i);
  gauge::Reset(filledGauge);
  if (feverHandler) feverHandler->OnFeverCountChanged.Add(this, [this](int n) { OnCount(n); });
  if (feverText) feverText->node().SetActive(false);
}

void FeverUI::OnDestroy() {
  if (feverHandler) feverHandler->OnFeverCountChanged.Remove(this);
  bumpingFeverText.Kill();  // its completion starts the next pulse on this UI
}

void FeverUI::SlotOn(size_t i) {
  if (i < capsules.size() && capsules[i]) capsules[i]->color = {1, 1, 1, 0.75f};
  // The seafood list may be shorter than the capsule list or have unset entries; such a slot only
  // brightens its capsule.
  if (i >= seafoods.size() || !seafoods[i]) return;
  engine::Image& s = *seafoods[i];
  if (playerBall) s.sprite = const_cast<engine::Sprite*>(playerBall->spriteOfLastSeafood);
  // Starting from zero lets the new picture pop in, overshooting slightly before it settles at
  // full size.
  s.node().SetLocalScale({0, 0, 1});
  engine::tween::ScaleTo(s.node(), engine::Vec3{1, 1, 1}, 0.3f).SetEase(Ease::OutBack);
}

void FeverUI::SlotOff(size_t i) {
  if (i < capsules.size() && capsules[i]) capsules[i]->color = {1, 1, 1, 0.5f};
  if (i < seafoods.size() && seafoods[i])
    engine::tween::ScaleTo(seafoods[i]->node(), engine::Vec3{0, 0, 1}, 0.3f).SetEase(Ease::InBack);
}

// Only the newest slot is switched on, so earlier slots keep the picture of their own seafood. For
// n = 2, slot 1 goes on, slots 2 and up go off, and slot 0 is left as it was; the count is
// therefore expected to rise by one at a time.
void FeverUI::OnCount(int n) {
  if (n > 0) SlotOn(static_cast<size_t>(n - 1));
  for (size_t i = static_cast<size_t>(std::max(n, 0)); i < capsules.size(); ++i) SlotOff(i);
  const float slots = static_cast<float>(capsules.size());
  // The bar runs from the first slot to the last, so one capsule is still empty: with four slots,
  // counts 1 to 4 give 0, 1/3, 2/3 and 1. Count 0 would give -1/3 and is raised to 0 below.
  const float fill = slots > 1 ? (static_cast<float>(n) - 1.f) / (slots - 1.f) : 0.f;
  gauge::SetFill(filledGauge, std::max(fill, 0.f));
}

void FeverUI::PlaceFire(float fill) {
  // The fire travels between slots 0 and 3, so both must exist; a fill of 0.5 puts it midway.
  if (!feverFire || capsules.size() < 4 || !capsules[0] || !capsules[3]) return;
  feverFire->node().SetPosition(
      engine::math::Lerp(capsules[0]->node().position(), capsules[3]->node().position(), fill));
}

void FeverUI::OnStateEnter() {
  for (size_t i = 0; i < capsules.size(); ++i) SlotOff(i);
  gauge::Show(filledGauge, {1, 0.1803f, 0.5058824f, 1});
  // The fire is placed before the effects start, so the opening burst appears at the current fill.
  if (feverHandler) PlaceFire(feverHandler->feverTimer / feverHandler->feverTime());
  gauge::StartEffects(feverFire.get(), feverFocus.get(), focusScale);
  PulseCaption();
}

void FeverUI::OnStateUpdate() {
  if (!feverHandler) return;
  const float fill = feverHandler->feverTimer / feverHandler->feverTime();
  gauge::SetFill(filledGauge, fill);
  PlaceFire(fill);
}

void FeverUI::OnStateExit() {
  gauge::Hide(filledGauge);
  gauge::StopEffects(feverFire.get(), feverFocus.get(), focusScale);
  StopCaption();
}

// Shrinks the caption from 1.2 to 1 in a quarter of a second, then calls itself on completion,
// which makes an endless pulse. The stored handle is replaced each round, so a kill reaches the
// pulse now running.
void FeverUI::PulseCaption() {
  if (!feverText) return;
  engine::Text& t = *feverText;
  t.node().SetActive(true);
  t.color = {1, 1, 1, 1};
  t.node().SetLocalScale({1.2f, 1.2f, 1});
  bumpingFeverText = engine::tween::ScaleTo(t.node(), engine::Vec3{1, 1, 1}, 0.25f);
  bumpingFeverText.OnComplete([this] { PulseCaption(); });
}

void FeverUI::StopCaption() {
  if (!feverText) return;
  // The pulse must die first, or its completion would reset the colour and scale during the
  // fade-out.
  bumpingFeverText.Kill();
  engine::tween::ScaleTo(feverText->node(), engine::Vec3{1.5f, 1.5f, 1}, 0.3f);
  engine::tween::ColorTo(*feverText, engine::Color{1, 1, 1, 0}, 0.3f);
}

// ---- The single bar ----

float FeverUIType2::GetInGameSmartBannerHeight(float screenHeightPixel, float camOrthographicSize) {
  const float b = screenHeightPixel <= 400 ? 32.f : screenHeightPixel <= 720 ? 50.f : 90.f;
  // Converts pixels to world units: a 720-pixel screen with a view 10 units high gives 50 * 10 /
  // 720, about 0.69.
  return b * camOrthographicSize / screenHeightPixel;
}

void FeverUIType2::Start() {
  // Saved before a blink or the fever colouring can change it, since both return to this colour.
  if (feverGauge) originalColor = feverGauge->color;
  // The orthographic size is half the view's height, hence the doubling.
  if (auto* cam = engine::Camera::main())
    bannerOffset = GetInGameSmartBannerHeight(static_cast<float>(cam->pixelHeight()), 2 * cam->orthographicSize);
  fillAmount = targetFillAmount = 0;
  Apply();
  if (feverHandler) feverHandler->OnFeverCountChanged.Add(this, [this](int n) { OnCount(n); });
  if (clearState) clearState->OnStateEnter.Add(this, [this] { OnCount(0); });
}

void FeverUIType2::OnDestroy() {
  if (feverHandler) feverHandler->OnFeverCountChanged.Remove(this);
  if (clearState) clearState->OnStateEnter.Remove(this);
}

void FeverUIType2::OnCount(int n) {
  // Stopping the previous blink leaves a single routine writing the colour when capsules come
  // quickly.
  StopRoutine(blink_);
  blink_ = StartRoutine(Blink());
  // Each capsule is a quarter of the bar, so three give 0.75; Update eases the fill towards it.
  targetFillAmount = static_cast<float>(n) * 0.25f;
}

engine::Routine FeverUIType2::Blink() {
  if (!feverGauge) co_return;
  feverGauge->color = blinkColor;
  for (float t = 0; t < 0.3f; t += engine::Time::deltaTime()) {
    feverGauge->color = engine::math::Lerp(blinkColor, originalColor, t / 0.3f);
    co_await engine::NextFrame();
  }
  // The loop ends without landing exactly on the original colour, so it is set here.
  feverGauge->color = originalColor;
}

void FeverUIType2::Apply() {
  if (feverGauge)
    feverGauge->node().SetLocalScale(
        {feverGauge->node().localScale().x, fillAmount, feverGauge->node().localScale().z});
}

void FeverUIType2::Update() {
  if (auto* cam = engine::Camera::main()) {
    engine::Vec3 c = cam->node().position();
    node().SetPosition({c.x, c.y + bannerOffset, node().position().z});
  }
  // The velocity member carries the speed from frame to frame, which the smoothing needs.
  fillAmount = engine::math::SmoothDamp(fillAmount, targetFillAmount, velocity, 0.3f, engine::Time::deltaTime());
  Apply();
}

void FeverUIType2::OnStateUpdate() {
  if (!feverHandler || !feverGauge) return;
  const float time = feverHandler->feverTime();
  // Setting both values together leaves Update's smoothing nothing to chase. The bar is full when
  // the timer stands half a second below the fever time.
  fillAmount = targetFillAmount = feverHandler->feverTimer / (time - 0.5f);
  const float e = time - feverHandler->feverTimer;
  // The colour swings between original (cosine 1) and red (cosine -1). Because e is squared, the
  // swings quicken as the timer moves away from the full time: the first red comes at e of about
  // 1.02, the next at about 1.77.
  feverGauge->color = engine::math::Lerp(redColor, originalColor, (std::cos(3 * e * e) + 1) / 2);
  Apply();
}

void FeverUIType2::OnStateExit() {
  // Leftover speed would otherwise push the emptied bar on the next Update.
  velocity = 0;
  targetFillAmount = 0;
  fillAmount = 0;
  if (feverGauge) feverGauge->color = originalColor;
  Apply();
}
