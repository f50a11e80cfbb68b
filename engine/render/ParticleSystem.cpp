/*
 * Simulates and draws a particle emitter on a pool that is reused slot by slot. LateUpdate passes
 * the frame's time to Simulate, which ages and moves living particles, then spawns new ones into
 * free slots. Draw and ForEachFromNode derive fade and size from age without changing the
 * particles. alive_ must match the number of live slots, because spawning, drawing and the end of
 * playing all rely on it.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/context/Context.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"

namespace engine {

YORLA_TYPE(ParticleSystem, WorldDrawable, sprite, startColor, startLifetime, startSpeed, startSize, emissionRate,
           maxParticles, playOnAwake, looping, duration, gravity, radius, spread, endSize, fadeOut, randomness,
           localSpace)
    .Method("Play", &ParticleSystem::Play)
    .Method("Stop", &ParticleSystem::Stop)
    .Method("Clear", &ParticleSystem::Clear)
    .Method("Emit", &ParticleSystem::Emit);

namespace {
struct SystemCount {
  uint32_t made = 0;
};
}  // namespace

void ParticleSystem::Awake() {
  Clear();  // a pooled instance woken again starts without the particles of its last life
  EnsurePool();
  if (playOnAwake) Play();
}

void ParticleSystem::EnsurePool() {
  // Zero means not seeded yet. The `| 1u` keeps the seed non-zero, since xorshift would otherwise
  // return 0 forever.
  if (rng_ == 0) {
    // Seeded by how many systems the engine made before: the same scenes give the same particles in every engine.
    rng_ = 0x9E3779B9u * ++Context::Here<SystemCount>().made | 1u;
  }
  const size_t want = static_cast<size_t>(std::max(0, maxParticles));
  if (pool_.size() == want) return;
  pool_.resize(want, Particle{});
  // The old cursor could lie past the new end, and shrinking can cut off living particles, so both
  // are worked out again.
  cursor_ = 0;
  alive_ = 0;
  for (auto& p : pool_) alive_ += p.alive ? 1 : 0;
}

float ParticleSystem::Rand01() {
  // xorshift32: small, fast, and private to this system.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

// Randomness 0.2 gives factors from 0.8 up to just under 1.2.
float ParticleSystem::Jitter() { return 1.f + randomness * (2.f * Rand01() - 1.f); }

void ParticleSystem::Play() {
  EnsurePool();
  playing_ = emitting_ = true;
  elapsed_ = 0.f;
  carry_ = 0.f;
}

void ParticleSystem::Stop() { playing_ = emitting_ = false; }

void ParticleSystem::Clear() {
  for (auto& p : pool_) p.alive = false;
  alive_ = 0;
}

void ParticleSystem::Emit(int n) {
  EnsurePool();
  for (int i = 0; i < n && alive_ < static_cast<int>(pool_.size()); ++i) Spawn();
}

void ParticleSystem::Spawn() {
  Particle* slot = nullptr;
  for (size_t i = 0; i < pool_.size(); ++i) {
    // The search starts after the slot filled last and wraps round. An empty pool skips the loop,
    // so there is no modulo by zero.
    size_t k = (cursor_ + i) % pool_.size();
    if (!pool_[k].alive) {
      slot = &pool_[k];
      cursor_ = (k + 1) % pool_.size();
      break;
    }
  }
  if (!slot) return;
  const Vec3 scale = node().lossyScale();
  const float s = std::fabs(scale.x);
  // The square root spreads starts evenly over the disc; a plain random distance would crowd them
  // at the centre. The order of the random draws in this method is part of what makes runs repeat.
  float a = Rand01() * 2.f * kPi, d = radius * s * std::sqrt(Rand01());
  Vec2 offset{std::cos(a) * d, std::sin(a) * d};
  float theta = (node().rotation() + (Rand01() - 0.5f) * spread) * kDeg2Rad;
  // Angle 0 points up (0, 1) and 90 degrees points left (-1, 0).
  Vec2 dir{-std::sin(theta), std::cos(theta)};
  slot->pos = localSpace ? offset : node().position().xy() + offset;
  slot->vel = dir * (startSpeed * Jitter());
  slot->age = 0.f;
  // Randomness 1 can bring the lifetime to 0, and age is later divided by it.
  slot->life = std::max(0.0001f, startLifetime * Jitter());
  slot->size = startSize * Jitter();
  slot->color = startColor;
  slot->alive = true;
  ++alive_;
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0.f) return;
  EnsurePool();
  // Existing particles move before new ones spawn, so a new particle is first shown at age 0.
  if (alive_ > 0)
    for (auto& p : pool_) {
      if (!p.alive) continue;
      p.age += dt;
      if (p.age >= p.life) {
        p.alive = false;
        --alive_;
        continue;
      }
      p.vel.y -= gravity * dt;
      p.pos = p.pos + p.vel * dt;
    }
  if (emitting_) {
    float emitTime = dt;
    elapsed_ += dt;
    if (elapsed_ >= duration) {
      if (looping && duration > 0.f) {
        elapsed_ = std::fmod(elapsed_, duration);
      } else {
        // Only the part of the step inside the cycle emits: duration 1, elapsed 0.9 and dt 0.25
        // leave 0.1 s.
        emitTime = std::max(0.f, dt - (elapsed_ - duration));
        emitting_ = false;
      }
    }
    // Fractions carry over to later frames: rate 10 over 0.25 s gives 2.5, so 2 spawn and 0.5
    // stays. Whole particles that find the pool full are dropped, not postponed.
    carry_ += emissionRate * emitTime;
    int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    for (int i = 0; i < n && alive_ < static_cast<int>(pool_.size()); ++i) Spawn();
  }
  if (playing_ && !emitting_ && alive_ == 0) playing_ = false;
}

void ParticleSystem::LateUpdate() { Simulate(Time::deltaTime()); }

namespace {
template <class Fn>
void ForEachParticle(const ParticleSystem& ps, const std::vector<ParticleSystem::Particle>& pool, Fn fn) {
  const Vec2 origin = ps.localSpace ? ps.node().position().xy() : Vec2{0, 0};
  const float s = std::fabs(ps.node().lossyScale().x);
  for (const auto& p : pool) {
    if (!p.alive) continue;
    float t = p.age / p.life;
    Color c = p.color;
    if (ps.fadeOut) c.a *= 1.f - t;
    // Size runs linearly from 1 to endSize over the life: 0.2 with endSize 0.5 is 0.15 at half
    // life, before the node's scale.
    float size = p.size * math::LerpUnclamped(1.f, ps.endSize, t) * s;
    fn(origin + p.pos, size, c);
  }
}
}  // namespace

void ParticleSystem::Draw(Renderer& r, const Camera& cam) {
  if (alive_ == 0 || drawnOnCanvas) return;
  const float ppu = cam.pixelsPerUnit();
  ForEachParticle(*this, pool_, [&](Vec2 world, float size, Color c) {
    r.DrawSpriteAt(sprite, cam.WorldToScreen(world), {size * ppu, size * ppu}, 0.f, false, false, c);
  });
}

void ParticleSystem::ForEachFromNode(const std::function<void(Vec2, float, Color)>& fn) const {
  if (alive_ == 0) return;
  // World-space positions have the node's position taken off, while local ones are offsets
  // already. The node's scale is left out of the size, as the canvas applies its own.
  const Vec2 from = localSpace ? Vec2{0, 0} : node().position().xy();
  for (const auto& p : pool_) {
    if (!p.alive) continue;
    float t = p.age / p.life;
    Color c = p.color;
    if (fadeOut) c.a *= 1.f - t;
    fn(p.pos - from, p.size * math::LerpUnclamped(1.f, endSize, t), c);
  }
}

}  // namespace engine
