#include "game/showcase/TriggerLabel.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Text.h"

YORLA_TYPE(TriggerLabel, engine::Component, label, text, otherTag, onEnter);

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
