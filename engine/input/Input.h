#pragma once
#include <array>
#include <string_view>

#include "engine/math/Math.h"

namespace engine {

enum class Key { A, D, Escape, Space, Return, Backspace, Left, Right, Up, Down, Tab, F1, Count };

/// Parses a key name as scenarios write it ("Escape", "A"); false when unknown.
bool ParseKey(std::string_view name, Key& out);

/// The finger and the keys, sampled once per frame (step 1 of the frame order); the current context's, so an engine
/// starts with no finger down. Touch positions are in canvas units (720 x 1280, origin top left, y down), whatever
/// the window size.
///
/// Space is a finger too, at the pointer's position: held, it is a held touch (it begins, holds and ends a touch as a
/// finger does, and a press and release between two frames is a tap), except while a text field takes the keyboard.
class Input {
 public:
  /// Fingers on the screen this frame (the mouse's left button and a held Space count as one finger each).
  static int touchCount();
  /// Position of finger i (0 = first); the last known position when no finger is down.
  static Vec2 touchPosition(int i = 0);
  /// The first finger went down / up this frame.
  static bool touchBegan();
  static bool touchEnded();
  /// The key went down this frame (a press).
  static bool GetKeyDown(Key k);
  /// The key is held this frame: from the frame of its press until the frame after its release, so a press and
  /// release between two frames still holds it for one frame.
  static bool GetKey(Key k);
  /// Text typed this frame (UTF-8), for input fields.
  static std::string_view typedText();

  // ---- Feeding the state (the window's event pump, injected input of scenarios and tests) ----
  /// Called at the start of each frame's input phase: clears the per-frame flags, then applies queued events.
  static void BeginFrame();
  static void SetTouch(bool down, Vec2 position);
  static void SetTouchCount(int count, Vec2 position);
  /// The pointer moved with no finger down: where Space touches.
  static void MovePointer(Vec2 position);
  /// A text field takes the keyboard (Space types a space then, it is no finger).
  static void SetTyping(bool on);
  static void PressKey(Key k);
  static void ReleaseKey(Key k);
  static void AddText(std::string_view utf8);
  /// Forgets every finger, key and typed text, as a new engine starts.
  static void Reset();
};

}  // namespace engine
