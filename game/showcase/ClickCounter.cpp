/*
 * Counts clicks and rewrites the label after each count or reset. Awake settles the button,
 * OnEnable listens to it and OnDisable lets go, so its clicks count only while the component is
 * enabled.
 */
#include "game/showcase/ClickCounter.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

YORLA_TYPE(ClickCounter, engine::Component, button, label, format)
    .Method("Count", &ClickCounter::Count)
    .Method("ResetCount", &ClickCounter::ResetCount);

void ClickCounter::Awake() {
  if (!button) button.Reset(GetComponent<engine::Button>());
  if (!button) engine::Log::Warning(ToString() + " :: no button to count; only scene events count");
  if (!label) engine::Log::Warning(ToString() + " :: label is not set; the count is not shown");
}

void ClickCounter::OnEnable() {
  if (auto* b = button.get()) {
    b->onClick.AddListener(this, [this] { Count(); });
    // Kept apart from button, which may be reassigned before OnDisable has to unhook this one.
    listening_.Reset(b);
  }
}

void ClickCounter::OnDisable() {
  if (auto* b = listening_.get()) b->onClick.RemoveListener(this);
  listening_.Reset();
}

void ClickCounter::Count() {
  ++count_;
  Show();
}

void ClickCounter::ResetCount() {
  count_ = 0;
  Show();
}

void ClickCounter::Show() {
  auto* text = label.get();
  if (!text) return;
  std::string s = format;
  const std::string n = std::to_string(count_);
  // The search resumes behind the inserted number. With a count of 12, "{n} of {n}" becomes "12 of
  // 12".
  for (size_t at = s.find("{n}"); at != std::string::npos; at = s.find("{n}", at + n.size())) s.replace(at, 3, n);
  text->text = s;
}
