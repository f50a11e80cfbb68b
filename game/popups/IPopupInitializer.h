#pragma once

/// A component on a popup's node that must wire itself up although the popup starts hidden: the popup's group calls
/// Initialize once, when it starts.
class IPopupInitializer {
 public:
  virtual ~IPopupInitializer() = default;
  virtual void Initialize() = 0;
};
