/*
 * Ties four text inputs to the ball's tuning asset. Start fills each input from the asset and
 * subscribes to its changes through Listen; every edit then reaches OnEdit, which either stores
 * the parsed number or puts the current value back. OnDestroy ends the subscriptions.
 */
#include "game/race/trainer/DebugConsole.h"

#include <charconv>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/ui/InputField.h"
#include "game/race/BallSpeedData.h"

YORLA_TYPE(DebugConsole, engine::Component, ballSpeedData, xMax, yMax, yAcc, yDec);

namespace {
// Plain functions of one signature, so that Listen can read the computed cap in the same way as
// the stored fields.
float CurrentXspeed(const BallSpeedData& d) { return d.Xspeed; }
float CurrentCap(const BallSpeedData& d) { return d.YspeedMax(); }
float CurrentAcceleration(const BallSpeedData& d) { return d.YaccelerationForce; }
float CurrentDeceleration(const BallSpeedData& d) { return d.YdecelerationForce; }
}  // namespace

std::optional<float> DebugConsole::ParseNumber(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  // from_chars rejects a leading plus. Only one is removed, so "++2" is still refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The whole text has to be consumed: "2.5x" stops at the x and is refused. from_chars also
  // accepts "inf" and "nan", hence the finite test.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string DebugConsole::FormatNumber(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

void DebugConsole::Start() {
  if (!ballSpeedData) {
    engine::Log::Info(ToString() + " :: ballSpeedData is not set; the console shows nothing");
    return;
  }
  Listen(xMax.get(), &ballSpeedData->Xspeed, CurrentXspeed);
  Listen(yAcc.get(), &ballSpeedData->YaccelerationForce, CurrentAcceleration);
  Listen(yDec.get(), &ballSpeedData->YdecelerationForce, CurrentDeceleration);
  // Last: a per-tier list shorter than the player's tier throws here, after the other inputs work.
  Listen(yMax.get(), nullptr, CurrentCap);
}

void DebugConsole::Listen(engine::InputField* input, float* field, float (*current)(const BallSpeedData&)) {
  if (!input) return;
  // Set before subscribing, so that this first fill does not come back as an edit.
  input->SetText(FormatNumber(current(*ballSpeedData)));
  input->onValueChanged.AddListener(
      this, [this, input, field, current](const std::string& text) { OnEdit(*input, text, field, current); });
}

void DebugConsole::OnEdit(engine::InputField& input, const std::string& text, float* field,
                          float (*current)(const BallSpeedData&)) {
  if (std::optional<float> value = ParseNumber(text)) {
    // A null field leaves the asset untouched, as for the cap.
    if (field) *field = *value;
    return;
  }
  // Set without notifying, or the reset would call this method again.
  input.SetTextWithoutNotify(FormatNumber(current(*ballSpeedData)));
}

// The listeners capture this object, so an input that outlives it must not keep them.
void DebugConsole::OnDestroy() {
  for (auto* input : {xMax.get(), yMax.get(), yAcc.get(), yDec.get()})
    if (input) input->onValueChanged.RemoveListener(this);
}
