#include "game/core/Transition.h"

#include "engine/object/Node.h"
#include "engine/object/TypeRegistry.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"

namespace {
// Registered so that "ref:...#Transition" matches every transition; data must name a concrete kind.
[[maybe_unused]] auto reg = engine::Registration<Transition>(engine::TypeRegistry::Instance().Add(
    "Transition", typeid(Transition), false,
    []() -> std::unique_ptr<engine::Object> { throw engine::LoadError("Transition is abstract: use SimpleTransition"); }));
}  // namespace

void Transition::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r("targetState", targetState);
  r("connectedFSM", connectedFSM);
}

void Transition::OnEnable() {
  if (!connectedFSM) connectedFSM.Reset(node().GetComponentInParent<FiniteStateMachine>());
}
