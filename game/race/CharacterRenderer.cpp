/*
 * Dresses a ball in its character's sprites and keeps the look in step with the race.
 * ApplySpriteSet sets the parts, colours and drawing order; Start subscribes to the state machine,
 * which drives animator, bubbles and trail, and to the controllers' input, which fires the burst.
 * Both look up the effects first, so either may run before the other.
 */
#include "game/race/CharacterRenderer.h"

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/core/FiniteStateMachine.h"
#include "game/race/Ball.h"
#include "game/race/BallController.h"

YORLA_TYPE(CharacterRenderer, engine::Component, connectedFSM, spriteRenderers, spriteMask, animator, normalBubble,
           ball);

int CharacterRenderer::drawOrder = 0;

namespace {
constexpr float kOpponentAlpha = 0.3f;
constexpr float kOpponentEffectAlpha = 0.1f;
constexpr int kBurst = 30;

// Puts a part where its picture says it joins the body: the art records each part's centre relative to the ball's
// centre (offset) and the joint inside the picture (pivot), so every character fits the same ball. A picture that
// records no offset keeps its node where the scene put it.
void PlaceAtJoint(engine::SpriteRenderer& part) {
  const engine::Sprite* s = part.sprite;
  if (!s || s->offset() == engine::Vec2{}) return;
  const engine::Vec2 size = s->worldSize(), pivot = s->pivot();
  // The pivot runs from 0 to 1 across the picture, so 0.5 is its centre. With offset x 1.5, width
  // 2 and pivot x 0, the joint lies at 1.5 - 1 = 0.5; a node scaled by 2 is then placed at local x
  // 1. z is kept.
  const engine::Vec2 joint = s->offset() + engine::Vec2{(pivot.x - 0.5f) * size.x, (pivot.y - 0.5f) * size.y};
  engine::Node& n = part.node();
  n.SetLocalPosition({joint.x * n.localScale().x, joint.y * n.localScale().y, n.localPosition().z});
}
}  // namespace

// Searches only for references that are still empty, so repeated calls keep what was already found
// or assigned.
void CharacterRenderer::FindEffects() {
  if (!subBubble && normalBubble && normalBubble->node().childCount() > 0)
    subBubble = normalBubble->node().GetChild(0)->GetComponentInChildren<engine::ParticleSystem>(true);
  if (!trailRenderer) trailRenderer = node().GetComponentInChildren<engine::TrailRenderer>(true);
}

void CharacterRenderer::Start() {
  FindEffects();
  if (connectedFSM)
    connectedFSM->OnStateChanged().Subscribe([this](const std::string& state) { FollowState(state); }).AddTo(this);
  std::vector<BallController*> controllers;
  // The walk begins at the parent because the controllers belong to the ball above this node.
  for (engine::Node* n = node().parent(); n; n = n->parent()) n->GetComponents(controllers);
  for (BallController* controller : controllers)
    controller->input.AsObservable()
        .Skip(1)  // the value it holds now is no press
        .Where([](const bool& pressed) { return pressed; })
        .Subscribe([this](bool) {
          if (subBubble) subBubble->Emit(kBurst);
        })
        .AddTo(this);
}

void CharacterRenderer::FollowState(const std::string& state) {
  if (state == "Normal" && animator) {
    animator->SetBool("Normal", true);
    animator->SetBool("Fever", false);
  }
  // Covers every state but fever, so the bubbles also play and the trail stays hidden while the
  // ball is dead or has cleared the course.
  if (state != "Fever") {
    if (normalBubble) normalBubble->Play();
    SetTrailShown(false);
  }
  if (state == "Fever") {
    if (animator) {
      animator->SetBool("Normal", false);
      animator->SetBool("Fever", true);
    }
    if (normalBubble) normalBubble->Stop();
    SetTrailShown(true);
  }
  if (state == "Dead" && animator) {
    animator->SetBool("Normal", false);
    animator->SetBool("Fever", false);
  }
  // Clear adds its own flag and leaves Normal and Fever as the previous state set them.
  if (state == "Clear" && animator) animator->SetBool("Clear", true);
}

void CharacterRenderer::SetTrailShown(bool shown) {
  if (trailRenderer) trailRenderer->SetEnabled(shown);
}

void CharacterRenderer::ApplySpriteSet(const CharacterSpriteSet* _spriteSet) {
  if (!_spriteSet) {
    engine::Log::Warning(ToString() + ": no character look to apply");
    return;
  }
  FindEffects();
  engine::Sprite* const parts[5] = {_spriteSet->body, _spriteSet->leftArm, _spriteSet->rightArm, _spriteSet->leftLeg,
                                    _spriteSet->rightLeg};
  for (size_t i = 0; i < spriteRenderers.size(); ++i) {
    if (!spriteRenderers[i]) continue;
    // The sprite must be assigned before PlaceAtJoint, which reads size, offset and pivot from it.
    // Index i pairs a renderer with its picture, so both arrays must keep the same order.
    spriteRenderers[i]->sprite = parts[i];
    PlaceAtJoint(*spriteRenderers[i]);
  }
  // Must precede the opponent fade below, which scales the alpha of whatever colour the effect
  // holds; set afterwards, the personal colour would undo the fade.
  if (normalBubble) normalBubble->startColor = _spriteSet->personalColor;

  engine::Node* parent = node().parent();
  if (parent && parent->CompareTag("AIBall")) {
    for (auto& part : spriteRenderers)
      if (part) part->color = {1, 1, 1, kOpponentAlpha};
    for (engine::ParticleSystem* effect : node().GetComponentsInChildren<engine::ParticleSystem>(true))
      effect->startColor.a *= kOpponentEffectAlpha;
    if (trailRenderer) {
      trailRenderer->startColor = {1, 1, 1, 0.02f};
      trailRenderer->endColor = {1, 1, 1, 0.001f};
    }
    // Each opponent owns orders 3d .. 3d+2: its limbs below its body, and its mask covering exactly those two.
    const int d = drawOrder;
    // For d = 2 the limbs get 7, the body 8, and the mask spans 6 to 8; the next opponent's band
    // starts at 9.
    for (auto& part : spriteRenderers)
      if (part) part->sortingOrder = 3 * d + 1;
    if (spriteRenderers[0]) spriteRenderers[0]->sortingOrder = 3 * d + 2;
    if (spriteMask) {
      spriteMask->sprite = _spriteSet->body;
      spriteMask->backSortingOrder = 3 * d;
      spriteMask->frontSortingOrder = 3 * d + 2;
    }
    drawOrder = d + 1;
  }
  if (normalBubble) normalBubble->Play();
}
