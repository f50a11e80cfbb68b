/*
 * Turns input events into a snapshot for each frame. Key presses and text gather in pending
 * fields, and BeginFrame moves them into the fields the queries read. Touch count and pointer
 * position skip that step and change at once, while the began and ended flags are worked out only
 * in BeginFrame, by comparing with the count it saw last time.
 */
#include "engine/input/Input.h"

#include <string>

#include "engine/context/Context.h"

namespace engine {
namespace {
struct State {
  int touches = 0;
  int previousTouches = 0;
  Vec2 position{360, 640};
  std::array<bool, static_cast<size_t>(Key::Count)> keyDown{};
  // Events that arrive between frames count for the next frame.
  std::array<bool, static_cast<size_t>(Key::Count)> pendingKeys{};
  std::array<bool, static_cast<size_t>(Key::Count)> keyHeld{};      // this frame
  std::array<bool, static_cast<size_t>(Key::Count)> keyPhysical{};  // between frames: down and not yet released
  std::string text, pendingText;
  bool began = false, ended = false;
  bool typing = false;
};
State& S() { return Context::Here<State>(); }

/// The finger that Space is, this frame.
int SpaceFinger() {
  // Turning typing on while Space is held drops this finger, so the next BeginFrame reports the
  // touch as ended if no other is down.
  const State& g = S();
  return g.keyHeld[static_cast<size_t>(Key::Space)] && !g.typing ? 1 : 0;
}

constexpr std::pair<std::string_view, Key> kNames[] = {
    {"A", Key::A},         {"D", Key::D},           {"Escape", Key::Escape},
    {"Space", Key::Space}, {"Return", Key::Return}, {"Backspace", Key::Backspace},
    {"Left", Key::Left},   {"Right", Key::Right},   {"Up", Key::Up},
    {"Down", Key::Down},   {"Tab", Key::Tab},       {"F1", Key::F1}};
}  // namespace

bool ParseKey(std::string_view name, Key& out) {
  for (auto& [n, k] : kNames)
    if (n == name) {
      out = k;
      return true;
    }
  return false;
}

int Input::touchCount() { return S().touches + SpaceFinger(); }
Vec2 Input::touchPosition(int) { return S().position; }
bool Input::touchBegan() { return S().began; }
bool Input::touchEnded() { return S().ended; }
bool Input::GetKeyDown(Key k) { return S().keyDown[static_cast<size_t>(k)]; }
bool Input::GetKey(Key k) { return S().keyHeld[static_cast<size_t>(k)]; }
// The view points into the state's own string, so copy it to keep it past the next BeginFrame.
std::string_view Input::typedText() { return S().text; }

void Input::BeginFrame() {
  State& g = S();
  g.keyDown = g.pendingKeys;
  // A key pressed and released since the last frame has keyPhysical false but pendingKeys true, so
  // it is held for this one frame. This must run before pendingKeys is cleared.
  for (size_t i = 0; i < g.keyHeld.size(); ++i) g.keyHeld[i] = g.keyPhysical[i] || g.pendingKeys[i];
  g.pendingKeys = {};
  g.text = std::move(g.pendingText);
  g.pendingText.clear();
  // Needs keyHeld already refreshed, because Space is counted from it. Going from 1 finger to 2
  // sets neither flag; only leaving or reaching 0 does.
  const int touches = touchCount();
  g.began = touches > 0 && g.previousTouches == 0;
  g.ended = touches == 0 && g.previousTouches > 0;
  g.previousTouches = touches;
}

void Input::SetTouch(bool down, Vec2 position) { SetTouchCount(down ? 1 : 0, position); }
void Input::SetTouchCount(int count, Vec2 position) {
  State& g = S();
  g.touches = count < 0 ? 0 : count;
  g.position = position;
}
void Input::MovePointer(Vec2 position) { S().position = position; }
void Input::SetTyping(bool on) { S().typing = on; }
void Input::PressKey(Key k) {
  State& g = S();
  g.pendingKeys[static_cast<size_t>(k)] = true;
  g.keyPhysical[static_cast<size_t>(k)] = true;
}
// The pending press stays, so a quick tap still reaches the next frame.
void Input::ReleaseKey(Key k) { S().keyPhysical[static_cast<size_t>(k)] = false; }
void Input::AddText(std::string_view utf8) { S().pendingText += utf8; }
void Input::Reset() { S() = State{}; }

}  // namespace engine
