/*
 * Turns acquire messages into flying icons drawn from two pools. Start fills each pool with one
 * icon; a message takes the front icon, or makes one when the pool is empty, aims it at its
 * counter and plays it, and the completion callback puts it at the back again. A flying icon is in
 * no pool, so a second message cannot restart it.
 */
#include "game/effects/AcquireItemEventHandler.h"

#include "engine/log/Log.h"
#include "engine/object/Loader.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AcquireItemMessageArg.h"
#include "game/effects/AcquireItemAnimation.h"

YORLA_TYPE(AcquireItemEventHandler, CoreMessageHandler, heartDestination, pearlDestination, heartAnimation,
           pearlAnimation);

AcquireItemEventHandler::AcquireItemEventHandler() {
  messageCanHandle = {CoreMessage::ACQUIRE_HEART, CoreMessage::ACQUIRE_PEARL};
}

AcquireItemAnimation* AcquireItemEventHandler::Make(engine::Prefab* prefab, int& made) {
  if (!prefab) throw std::out_of_range(ToString() + ": no icon template");
  engine::Node* icon = engine::Instantiate(prefab, {}, 0, &node());
  auto* animation = icon->GetComponent<AcquireItemAnimation>();
  if (!animation) throw std::out_of_range(ToString() + ": the icon template has no AcquireItemAnimation");
  ++made;
  return animation;
}

void AcquireItemEventHandler::Start() {
  heartAnimationPool.clear();
  pearlAnimationPool.clear();
  heartAnimationPool.emplace_back(Make(heartAnimation, heartIcons_));
  pearlAnimationPool.emplace_back(Make(pearlAnimation, pearlIcons_));
}

void AcquireItemEventHandler::HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) {
  const bool pearl = message == CoreMessage::ACQUIRE_PEARL;
  if (!pearl && message != CoreMessage::ACQUIRE_HEART) return;
  auto& pool = pearl ? pearlAnimationPool : heartAnimationPool;
  // An icon destroyed with its scene part is no longer idle.
  std::erase_if(pool, [](const engine::Ref<AcquireItemAnimation>& a) { return !a; });
  // Comes after the purge, so front() below has an icon. With two hearts in quick succession the
  // first takes the only icon, the second finds the pool empty and makes another, raising
  // heartIcons_ to 2.
  if (pool.empty()) pool.emplace_back(pearl ? Make(pearlAnimation, pearlIcons_) : Make(heartAnimation, heartIcons_));
  engine::Ref<AcquireItemAnimation> icon = pool.front();
  pool.pop_front();
  icon->destination = pearl ? pearlDestination : heartDestination;
  // A null argument and one of another type both give null here.
  const auto* where = dynamic_cast<const AcquireItemMessageArg*>(arg.get());
  if (!where)
    engine::Log::Info(ToString() + " :: " + (pearl ? "ACQUIRE_PEARL" : "ACQUIRE_HEART") +
                      " without a source; flying from the origin");
  icon->PlayFrom(where ? where->source : engine::Vec3{})
      .OnComplete([this, icon, pearl, self = engine::Ref<AcquireItemEventHandler>(this)] {
        // `self` is tested before the pools are touched: they belong to this handler, which may be
        // gone when the flight ends.
        if (!self || !icon) return;
        (pearl ? pearlAnimationPool : heartAnimationPool).push_back(icon);
      });
}
