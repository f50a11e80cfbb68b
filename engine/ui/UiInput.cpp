/*
 * Turns one touch into pointer events for a single pressed handler. The first enabled instance
 * runs Process from the engine's input hook: a new touch is matched to the topmost graphic, then
 * to the nearest handler at or above it. That handler stays in per-context state, shared by the
 * instances, until the finger lifts, the press is cancelled or a scroll view takes over.
 */
#include "engine/ui/UiInput.h"

#include <algorithm>

#include "engine/context/Context.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

YORLA_TYPE(UiInput, Component, dragThreshold);

namespace {
/// A context's touch routing (its engine's).
struct State {
  // Kept in the order of enabling; the front one is active, so removing it promotes the next.
  std::vector<UiInput*> instances;
  Ref<PointerHandler> pressed;
  Vec2 pressStart{};
  bool clickable = false;  // a drag taken over by a scroll view ends without a click
  bool beganOverUi = false;
};
State& S() { return Context::Here<State>(); }

PointerHandler* HandlerOn(const Node& n) {
  for (auto& c : n.components())
    if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && h->isActiveAndEnabled()) return h;
  return nullptr;
}

// A scroll view above `h` that would take its drag.
PointerHandler* ScrollerAbove(PointerHandler& h) {
  // Starts at the parent, so the nearest accepting scroll view above wins.
  for (Node* n = h.node().parent(); n; n = n->parent())
    for (auto& c : n->components())
      if (auto* p = dynamic_cast<PointerHandler*>(c.get()); p && p->TakesDrags() && p->AcceptsPointer()) return p;
  return nullptr;
}
}  // namespace

Graphic* UiInput::TopmostAt(Vec2 p) {
  const auto& canvases = Canvas::Enabled();
  // Walks from the last canvas to the first; testing before the decrement keeps the unsigned index
  // from wrapping, even for an empty list.
  for (size_t i = canvases.size(); i-- > 0;)
    if (Graphic* g = canvases[i]->Raycast(p)) return g;
  return nullptr;
}

PointerHandler* UiInput::HandlerOf(Graphic* g) {
  if (!g) return nullptr;
  for (const Node* n = &g->node(); n; n = n->parent())
    if (PointerHandler* h = HandlerOn(*n)) return h;
  return nullptr;
}

bool UiInput::IsPointerOverUi() { return Input::touchCount() > 0 && TopmostAt(Input::touchPosition()) != nullptr; }
bool UiInput::touchBeganOverUi() { return S().beganOverUi; }
PointerHandler* UiInput::pressed() { return S().pressed.get(); }
UiInput* UiInput::active() { return S().instances.empty() ? nullptr : S().instances.front(); }

void UiInput::Process() {
  if (active() != this) return;
  State& s = S();
  const Vec2 pos = Input::touchPosition();
  if (Input::touchBegan()) {
    // A press still held when a new touch begins gets its OnPointerUp first, so presses never
    // overlap.
    if (PointerHandler* old = s.pressed.get()) {
      s.pressed.Reset();
      old->OnPointerUp(pos);
    }
    Graphic* g = TopmostAt(pos);
    s.beganOverUi = g != nullptr;
    PointerHandler* h = HandlerOf(g);
    // Also ends the edit when the touch hits nothing, since `h` is then null.
    if (InputField* f = InputField::focused(); f && f != h) f->DeactivateInputField();
    if (h && h->AcceptsPointer()) {
      s.pressed.Reset(h);
      s.pressStart = pos;
      s.clickable = true;
      h->OnPointerDown(pos);
    }
    return;
  }
  PointerHandler* p = s.pressed.get();
  if (!p) return;
  if (!p->AcceptsPointer()) {
    // Disabled, deactivated or locked while pressed: the press is cancelled.
    s.pressed.Reset();
    p->OnPointerUp(pos);
    return;
  }
  if (Input::touchCount() > 0) {
    // Measured from where the press began, not per frame: with a threshold of 12, a move of
    // exactly 12 stays with the handler.
    if (!p->TakesDrags() && (pos - s.pressStart).Length() > dragThreshold) {
      if (PointerHandler* scroller = ScrollerAbove(*p)) {
        p->OnPointerUp(pos);
        s.pressed.Reset(scroller);
        s.clickable = false;
        // Starting the scroll view at the original press point makes its first drag include the
        // distance already moved.
        scroller->OnPointerDown(s.pressStart);
        scroller->OnDrag(pos);
        return;
      }
    }
    p->OnDrag(pos);
    return;
  }
  // Cleared before the callbacks, so pressed() is already null inside them.
  s.pressed.Reset();
  p->OnPointerUp(pos);
  // Checked again because OnPointerUp may have changed what lies under the finger or whether the
  // handler accepts touches.
  if (s.clickable && HandlerOf(TopmostAt(pos)) == p && p->AcceptsPointer()) p->OnPointerClick();
}

void UiInput::OnEnable() {
  auto& list = S().instances;
  if (list.empty()) {
    // With no instance enabled nothing followed the touch, so an old press is dropped without an
    // OnPointerUp.
    S().pressed.Reset();
    S().beganOverUi = false;
  }
  list.push_back(this);
  // The hook stays until the component is destroyed: a click that disables this component runs inside the hook.
  if (!hookId_ && Engine::Current()) {
    engine_ = Engine::Current();
    hookId_ = engine_->AddHook(Engine::Phase::Input, [this] { Process(); });
  }
}

void UiInput::OnDisable() {
  auto& list = S().instances;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

UiInput::~UiInput() {
  // Takes this pointer out of the shared list; harmless if it was already removed.
  OnDisable();
  if (engine_ && hookId_ && Engine::Current() == engine_) engine_->RemoveHook(hookId_);
}

}  // namespace engine
