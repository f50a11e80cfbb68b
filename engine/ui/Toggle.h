#pragma once
#include <vector>

#include "engine/object/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;
class ToggleGroup;

/// An on/off control: a tap flips `isOn`, the checkmark `graphic` is shown (its component enabled) exactly while on,
/// and `onValueChanged` carries the new state. In a `group`, turning one on turns the others off, and (unless the
/// group allows switching off) tapping the one that is on leaves it on.
class Toggle : public Selectable {
 public:
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;
  ValueEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  /// Changes the state; `onValueChanged` runs only when it changed.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  void ShowState();
  bool isOn_ = true;
};

/// Toggles that exclude each other (tabs). Toggles join it while enabled.
class ToggleGroup : public UiBehaviour {
 public:
  bool allowSwitchOff = false;

  /// Turns every other toggle of the group off (each reports its change).
  void NotifyToggleOn(Toggle* on);
  bool AnyTogglesOn() const;

  void Join(Toggle* t);
  void Leave(Toggle* t);
  void Reflect(Reflector& r) override;

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
