#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/object/Serializer.h"

namespace engine {

class SpriteRenderer;

/// The procedural animations an Animator can play.
enum class AnimationKind { Bob, Squash, Spin, Flash };
template <>
struct EnumNames<AnimationKind> {
  static constexpr std::array<const char*, 4> names{"bob", "squash", "spin", "flash"};
};

/// One animation: what it does, to what, and which boolean parameter switches it on (empty: always on).
///  - bob: moves the target up and down by `amplitude` world units, `frequency` times a second;
///  - squash: scales the target by 1 + amplitude × sin × `axis` (x and y), `frequency` times a second;
///  - spin: turns the target by `frequency` turns a second (negative: clockwise);
///  - flash: pulses the alpha of the target's sprite renderer between 1 and 1 − amplitude, `frequency` times a second.
struct ProceduralAnimation {
  AnimationKind kind = AnimationKind::Bob;
  std::string parameter;
  Ref<Node> target;  // null: the Animator's own node
  float amplitude = 0.1f;
  float frequency = 1.f;
  Vec2 axis{1, -1};  // squash: how x and y follow the pulse ((1, 1): a uniform pulse)

  void Reflect(Reflector& r);
};

/// A boolean parameter and its starting value.
struct AnimatorParameter {
  std::string name;
  bool value = false;
  void Reflect(Reflector& r);
};

/// Boolean parameters by name, driving simple procedural animations in game time (LateUpdate). An animation runs
/// while its parameter is true and leaves its target as it found it when it stops. Animations add to what other
/// code does to the same target (they move, scale and turn by the change since their last frame), so a tween on
/// the same node still works. They are looks: while nothing draws the frames (kOnlyLooks) they stand still, so a
/// node whose place the game's rules read (one with a collider, say) is moved by code or tweens, never by an Animator.
class Animator : public Component {
 public:
  static constexpr bool kOnlyLooks = true;
  std::vector<AnimatorParameter> parameters;
  std::vector<ProceduralAnimation> animations;

  /// Sets a parameter (adding it when new).
  void SetBool(std::string_view name, bool value);
  /// A parameter's value; false for a name never set.
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  /// Scene-event forms of SetBool.
  void SetTrue(std::string name) { SetBool(name, true); }
  void SetFalse(std::string name) { SetBool(name, false); }
  /// True while animation i runs.
  bool IsPlaying(size_t i) const { return i < state_.size() && state_[i].running; }

  void Reflect(Reflector& r) override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Running {
    bool running = false;
    float time = 0.f;
    float applied = 0.f;  // bob: y offset; spin: degrees; squash: sine; flash: alpha factor
    Ref<Node> node;
    Ref<SpriteRenderer> sprite;
  };
  void Apply(size_t i, float value);
  void StopAt(size_t i);
  Node* TargetOf(const ProceduralAnimation& a) const;
  std::vector<Running> state_;
};

}  // namespace engine
