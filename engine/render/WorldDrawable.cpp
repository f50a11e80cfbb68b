/*
 * Enabling a drawable gives it the next number of the current context's counter and a place in
 * that context's list; disabling or destroying it takes it out.
 */
#include "engine/render/WorldDrawable.h"

#include "engine/context/Context.h"
#include "engine/object/Reflect.h"

namespace engine {
namespace {
ActiveList<WorldDrawable>& Drawables() { return Context::Here<ActiveList<WorldDrawable>>(); }
struct Appearances {
  uint64_t last = 0;
};
}  // namespace

// Counts up before returning, so the first number is 1.
uint64_t NextAppearance() { return ++Context::Here<Appearances>().last; }

YORLA_TYPE(WorldDrawable, Component, sortingOrder);

void WorldDrawable::OnEnable() {
  appearance_ = NextAppearance();
  Drawables().Add(this, slot_);
}

void WorldDrawable::OnDisable() { Drawables().Remove(slot_); }

WorldDrawable::~WorldDrawable() { Drawables().Remove(slot_); }

const std::vector<WorldDrawable*>& WorldDrawable::All() { return Drawables().items(); }

}  // namespace engine
