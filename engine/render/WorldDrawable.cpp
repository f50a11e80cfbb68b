/*
 * Keeps the enabled drawables in one shared list and gives each a new, higher appearance number
 * every time it is enabled.
 */
#include "engine/render/WorldDrawable.h"

#include "engine/object/Reflect.h"

namespace engine {
namespace {
ActiveList<WorldDrawable>& Drawables() {
  // Never destroyed: components may outlive static destruction order.
  static auto* list = new ActiveList<WorldDrawable>();
  return *list;
}
}  // namespace

uint64_t NextAppearance() {
  static uint64_t next = 0;
  return ++next;
}

YORLA_TYPE(WorldDrawable, Component, sortingOrder);

void WorldDrawable::OnEnable() {
  appearance_ = NextAppearance();
  Drawables().Add(this, slot_);
}

void WorldDrawable::OnDisable() { Drawables().Remove(slot_); }

// Does nothing after OnDisable, which has already reset the slot to SIZE_MAX; otherwise it keeps a
// dangling pointer out of the list.
WorldDrawable::~WorldDrawable() { Drawables().Remove(slot_); }

const std::vector<WorldDrawable*>& WorldDrawable::All() { return Drawables().items(); }

}  // namespace engine
