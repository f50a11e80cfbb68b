/*
 * Turns two on/off streams, the ball item's shield and a fever count above zero, into the same
 * fade and scale of a picture. Start settles whether the ball is an opponent, which the tweens
 * read for opacity and size, and then binds each picture whose source is set. From there the
 * streams drive the look.
 */
#include "game/race/ShieldRenderer.h"

#include "engine/object/Reflect.h"
#include "engine/render/SpriteTweens.h"
#include "engine/rx/Rx.h"
#include "engine/tween/NodeTweens.h"
#include "game/race/BallFeverHandler.h"
#include "game/race/BallItem.h"

YORLA_TYPE(ShieldRenderer, engine::Component, ballItem, feverHandler, spriteRenderer_itemShield,
           spriteRenderer_feverShield, shieldScale);

void ShieldRenderer::Start() {
  engine::Node* ballNode = ballItem ? &ballItem->node() : &node();
  isAI = ballNode && ballNode->CompareTag("AIBall");
  if (spriteRenderer_itemShield && ballItem) Bind(*spriteRenderer_itemShield, ballItem->shield.AsObservable());
  if (spriteRenderer_feverShield && feverHandler) {
    engine::Ref<BallFeverHandler> fh = feverHandler;
    Bind(*spriteRenderer_feverShield, engine::rx::EveryValueChanged([fh] {
                                        return fh ? fh->feverCount() : 0;
                                      }).Select([](int n) {
                                          return n > 0;
                                        }).DistinctUntilChanged());
  }
}

void ShieldRenderer::Bind(engine::SpriteRenderer& picture, engine::rx::Observable<bool> stream) {
  engine::Node* parent = picture.node().parent();
  if (!parent) return;
  // Starts at zero size and fully clear, so the first switch on grows from nothing.
  parent->SetLocalScale({0, 0, 1});
  picture.color = {1, 1, 1, 0};
  engine::SpriteRenderer* p = &picture;
  stream
      .Subscribe([this, p, parent](bool on) {
        using engine::tween::Ease;
        const float alpha = on ? (isAI ? 0.5f : 1.f) : 0.f;
        // Switching off swells the shield to 1.5 times while it fades, like a burst: with
        // shieldScale 2 an opponent's goes from 1.6 to 3.
        const float scale = on ? (isAI ? 0.8f : 1.f) * shieldScale : 1.5f * shieldScale;
        engine::tween::FadeTo(*p, alpha, 0.3f).SetEase(Ease::OutCirc);
        engine::tween::ScaleTo(*parent, engine::Vec3{scale, scale, 1}, 0.5f).SetEase(Ease::OutCirc);
      })
      .AddTo(this);
}
