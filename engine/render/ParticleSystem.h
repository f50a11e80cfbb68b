#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/WorldDrawable.h"

namespace engine {

class Sprite;

/// A particle emitter. Particles start at the node (within `radius`), fly at `startSpeed` in a direction within
/// `spread` degrees around the node's up, fall with `gravity`, and die after `startLifetime` seconds. Simulated in
/// game time in LateUpdate while frames are drawn (kOnlyLooks: nothing to look at, nothing to simulate); every
/// particle lives in a pool of `maxParticles` made when the system wakes, so nothing is allocated per frame.
///
/// Its random draws come from its own generator (seeded from a fixed sequence), so effects neither consume nor
/// disturb the game's seeded random draws, and a run stays reproducible.
class ParticleSystem : public WorldDrawable {
 public:
  static constexpr bool kOnlyLooks = true;
  Sprite* sprite = nullptr;  // null: a square of the start colour
  Color startColor{1, 1, 1, 1};
  float startLifetime = 1.f;  // seconds
  float startSpeed = 1.f;     // world units per second
  float startSize = 0.2f;     // world units
  float emissionRate = 10.f;  // particles per second while playing
  int maxParticles = 200;
  bool playOnAwake = true;
  bool looping = true;
  float duration = 1.f;     // seconds of emission per cycle
  float gravity = 0.f;      // world units per second², pulling down
  float radius = 0.f;       // particles start within this distance of the node
  float spread = 360.f;     // degrees around the node's up
  float endSize = 1.f;      // size at death, as a fraction of the start size
  bool fadeOut = true;      // alpha falls to 0 over each particle's life
  float randomness = 0.f;   // 0..1: lifetime, speed and size each vary by up to this fraction
  bool localSpace = false;  // particles move with the node

  /// Starts emitting (from the start of a cycle).
  void Play();
  /// Stops emitting; living particles finish their lives.
  void Stop();
  /// Emits `n` particles at once (as many as fit in the pool), playing or not.
  void Emit(int n);
  /// Removes every living particle.
  void Clear();
  /// True from Play until Stop, or for a non-looping system until its cycle ended and its particles died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return alive_; }

  /// Calls fn(offset, size, colour) for each living particle, its offset from the node (y up) and its size in the
  /// system's units, faded as it ages: for a canvas that places and scales the node itself.
  void ForEachFromNode(const std::function<void(Vec2, float, Color)>& fn) const;
  /// Set while a canvas draws this system in its own order (UiParticles); the world pass then leaves it alone.
  bool drawnOnCanvas = false;

  void Reflect(Reflector& r) override;
  void Awake() override;
  void LateUpdate() override;
  void Draw(Renderer& r, const Camera& cam) override;

  /// Advances the simulation by `dt` seconds (LateUpdate does this with the frame's game time).
  void Simulate(float dt);

  /// One pooled particle; `pos` is relative to the node when localSpace.
  struct Particle {
    Vec2 pos, vel;
    float age, life, size;
    Color color;
    bool alive;
  };

 private:
  void EnsurePool();
  void Spawn();
  float Rand01();
  float Jitter();

  std::vector<Particle> pool_;
  int alive_ = 0;
  size_t cursor_ = 0;  // where the search for a free slot starts
  bool playing_ = false, emitting_ = false;
  float elapsed_ = 0.f, carry_ = 0.f;
  uint32_t rng_ = 0;
};

}  // namespace engine
