#include "game/showcase/TriggerLabel.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/TypeRegistry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Text.h"

YORLA_COMPONENT(TriggerLabel);

void TriggerLabel::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r("label", label);
  r("text", text);
  r("otherTag", otherTag);
  r("onEnter", onEnter);
}

void TriggerLabel::OnTriggerEnter2D(engine::Collider2D& other) {
  if (!otherTag.empty()) {
    // A body's shape may sit on a child node; the body's own node names the thing.
    const engine::Rigidbody2D* body = other.attachedRigidbody();
    if (!other.node().CompareTag(otherTag) && !(body && body->node().CompareTag(otherTag))) return;
  }
  ++entries_;
  engine::Log::Info(ToString() + " :: " + other.node().name + " entered");
  if (auto* t = label.get()) t->text = text;
  onEnter.Invoke();
}
