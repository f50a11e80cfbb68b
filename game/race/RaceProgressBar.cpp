/*
 * Maps world heights on the course to positions on a UI track. Start fixes the start height and
 * marker colours; Update places the ticks once, as soon as the course has chunks, then moves the
 * markers every frame. Ticks and markers both go through Progress, so they share one scale.
 */
#include "game/race/RaceProgressBar.h"

#include <algorithm>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/race/Ball.h"
#include "game/race/MapGenerator.h"
#include "game/race/RivalMark.h"

YORLA_TYPE(RaceProgressBar, engine::Component, course, racers, markers, track, ticks);

void RaceProgressBar::Start() {
  // Without a first racer the start height stays 0.
  if (!racers.empty() && racers[0]) startY_ = racers[0]->node().position().y;
  for (size_t i = 0; i < racers.size() && i < markers.size(); ++i) {
    if (!racers[i] || !markers[i]) continue;
    if (auto* mark = racers[i]->GetComponent<RivalMark>())
      if (auto* dot = markers[i]->GetComponent<engine::Image>()) dot->color = mark->color;
  }
}

// With the start at -4 and the end line at 96, a height of 21 gives 25 / 100 = 0.25. A missing end
// line, or one not above the start, gives 0 and avoids dividing by zero.
float RaceProgressBar::Progress(float y) const {
  if (!course || !course->endLine) return 0;
  const float span = course->endLine->position().y - startY_;
  return span > 0 ? std::clamp((y - startY_) / span, 0.f, 1.f) : 0.f;
}

void RaceProgressBar::PlaceTicks() {
  // The course is laid when its generator starts; until then there is nothing to mark.
  if (!course || !track || course->chunkNames.empty()) return;
  // Set only past the checks above, so Update retries each frame until the course is ready.
  ticksPlaced_ = true;
  const float h = track->size().y;
  const size_t chunks = course->chunkNames.size();
  for (size_t i = 0; i < ticks.size(); ++i) {
    engine::RectTransform* tick = ticks[i].get();
    if (!tick) continue;
    engine::Node* checkpoint = i < course->checkPoints.size() ? course->checkPoints[i].get() : nullptr;
    // A tick needs both a chunk and a checkpoint at its index; with 5 chunks, ticks from index 5
    // on are hidden.
    const bool shown = i < chunks && checkpoint;
    tick->node().SetActive(shown);
    if (shown) tick->SetAnchoredPosition({0, Progress(checkpoint->position().y) * h});
  }
}

void RaceProgressBar::Update() {
  if (!track) return;
  if (!ticksPlaced_) PlaceTicks();
  const float h = track->size().y;
  for (size_t i = 0; i < racers.size() && i < markers.size(); ++i) {
    engine::RectTransform* marker = markers[i].get();
    if (!marker) continue;
    const Ball* ball = racers[i].get();
    const bool racing = ball && ball->isConnected();
    if (marker->node().activeSelf() != racing) marker->node().SetActive(racing);
    if (!racing) continue;
    const engine::Vec2 at{0, Progress(ball->node().position().y) * h};
    if (marker->anchoredPosition() != at) marker->SetAnchoredPosition(at);
  }
}
