/*
 * Keeps a toggle's state, its checkmark and its group in step. A tap ends in SetIsOn, which stores
 * the state, updates the graphic, lets the group switch the others off through their own SetIsOn,
 * and reports last. Group membership follows enabling and disabling.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/object/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

YORLA_TYPE(Toggle, Selectable, isOn_, graphic, group, onValueChanged).Method("SetIsOn", &Toggle::SetIsOn);

YORLA_TYPE(ToggleGroup, UiBehaviour, allowSwitchOff);

void Toggle::SetIsOn(bool on) {
  if (isOn_ == on) return;
  isOn_ = on;
  ShowState();
  // Runs before this toggle's own event: with A on, tapping B reports A's false first, then B's
  // true.
  if (on && group) group->NotifyToggleOn(this);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowState();
}

void Toggle::OnPointerClick() {
  if (!IsInteractable()) return;
  // Refuses taps only; SetIsOn(false) from code can still leave the group with none on.
  if (isOn_ && group && group->isActiveAndEnabled() && !group->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

void Toggle::ShowState() {
  if (graphic) graphic->SetEnabled(isOn_);
}

void Toggle::Awake() {
  Selectable::Awake();
  ShowState();
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (group) group->Join(this);
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (group) group->Leave(this);
}

void ToggleGroup::NotifyToggleOn(Toggle* on) {
  // Copied: a listener may enable or disable toggles of the group.
  std::vector<Ref<Toggle>> members = toggles_;
  for (auto& t : members)
    if (t && t.get() != on) t->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

void ToggleGroup::Join(Toggle* t) {
  for (auto& m : toggles_)
    if (m.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Leave(Toggle* t) {
  // Also drops references that have become null.
  toggles_.erase(
      std::remove_if(toggles_.begin(), toggles_.end(), [t](const Ref<Toggle>& m) { return !m || m.get() == t; }),
      toggles_.end());
}

}  // namespace engine
