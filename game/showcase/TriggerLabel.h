#pragma once
#include <string>

#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/object/SceneEvent.h"

namespace engine {
class Text;
}

/// Writes a text into a label when something enters the trigger on this node (a body landing on a pad), then runs
/// `onEnter` (a burst of particles, a sound).
class TriggerLabel : public engine::Component {
 public:
  /// Where the text goes. Scene setting.
  engine::Ref<engine::Text> label;
  /// What the label reads once something entered. Scene setting.
  std::string text = "Landed!";
  /// Only a collider whose node (or whose body's node) has this tag counts; empty: anything. Scene setting.
  std::string otherTag;
  /// Runs after the label changed, once per entry. Scene setting.
  engine::SceneEvent onEnter;

  /// Entries counted so far.
  int entries() const { return entries_; }

  void Reflect(engine::Reflector& r) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

 private:
  int entries_ = 0;
};
