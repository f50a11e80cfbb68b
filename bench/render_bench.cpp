// One frame drawn offscreen: 300 world sprites, then a UI overlay of 50 Painter calls (25 sprites, 25 unchanged
// texts). Reports the time per frame and the C++ allocations per frame, which must be 0 once warm.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

// ---- counting allocator -------------------------------------------------------------------------------------------

#include "bench/support/AllocationCounter.h"

// ---- the scene ----------------------------------------------------------------------------------------------------

namespace {

using namespace engine;

/// Art of its own, so the benchmark runs whether or not the build generated the game's art.
std::string MakeArt() {
  // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
  // and not a string literal.
  char tmpl[] = "/tmp/yorla-render-bench-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  std::filesystem::create_directories(dir + "/bench");
  // The stream flushes and closes when the function returns, so the manifest is complete on disk
  // before World hands the directory to Sprite.
  std::ofstream manifest(dir + "/manifest.json");
  manifest << "{ \"sprites\": [";
  for (int i = 0; i < 4; ++i) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        int dx = x - 32, dy = y - 32;
        // An opaque disc of radius 30 on a transparent square: the corner pixel has dx = dy = -32,
        // and 2048 is not below 900, so its alpha is 0.
        Uint8 a = dx * dx + dy * dy < 30 * 30 ? 255 : 0;
        // The pitch counts bytes, so the row offset is added to a byte pointer before the cast to
        // 32-bit pixels.
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
            SDL_MapRGBA(s->format, static_cast<Uint8>(60 * i), 200, 255, a);
      }
    std::string name = "bench/s" + std::to_string(i);
    IMG_SavePNG(s, (dir + "/" + name + ".png").c_str());
    SDL_FreeSurface(s);
    manifest << (i ? "," : "") << "{\"name\": \"" << name
             << "\", \"width\": 64, \"height\": 64, \"pixelsPerUnit\": 64}";
  }
  manifest << "] }";
  return dir;
}

// The overlay callback holds this object's address, so a World must stay where it was built until
// its destructor has removed the overlay.
struct World {
  World() {
    Log::SetStderr(false);
    artDir = MakeArt();
    Sprite::SetArtDirectory(artDir);
    Scene* scene = engine.scenes().CreateScene("Bench");
    Node* camNode = scene->CreateRoot("Camera");
    camNode->tag = "MainCamera";
    auto* cam = camNode->AddComponent<Camera>();
    // Evaluated left to right in float, giving about 9.78; grouping 1280 / 720 would divide
    // integers and give 1.
    cam->orthographicSize = 5.5f * 1280 / 720;
    for (int i = 0; i < 300; ++i) {
      Node* n = scene->CreateRoot("Sprite");
      // Twenty columns by fifteen rows: sprite 299 lands in column 19, row 14, at (4.5, 7.8).
      n->SetLocalPosition({-5.f + (i % 20) * 0.5f, -9.f + (i / 20) * 1.2f, 0});
      n->SetLocalRotation((i % 7) * 10.f);
      auto* s = n->AddComponent<SpriteRenderer>();
      s->sprite = Sprite::Get("bench/s" + std::to_string(i % 4));
      // Four images against five orders share no factor, so each sorting order holds all four
      // images.
      s->sortingOrder = i % 5;
      s->color = {1, 1, 1, i % 3 == 0 ? 0.5f : 1.f};
    }
    // Built once, so drawing a label constructs no string here and its text is the same each
    // frame.
    for (int i = 0; i < 25; ++i) labels.push_back("Label " + std::to_string(i) + " 점수");
    overlay = Renderer::AddOverlay(0, [this](Painter& p) {
      TextStyle style;
      style.size = 28;
      style.color = {1, 1, 1, 1};
      for (int i = 0; i < 25; ++i) {
        // Five by five cells: i = 24 starts at (580, 280) and ends at x = 710.
        Rect r{20.f + (i % 5) * 140.f, 40.f + (i / 5) * 60.f, 130.f, 50.f};
        p.DrawSprite(Sprite::Get("bench/s1"), r, {1, 1, 1, 0.8f}, 0.f,
                     i % 2 ? FillMethod::Horizontal : FillMethod::None, 0.7f);
        p.DrawText(labels[i], r, style);
      }
    });
  }
  ~World() {
    // Removed before the members go, since the callback reads labels.
    Renderer::RemoveOverlay(overlay);
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(artDir, ec);
  }
  std::string artDir;
  Engine engine;
  OffscreenRenderer renderer;
  std::vector<std::string> labels;
  int overlay = 0;
};

void BM_RenderFrame(benchmark::State& state) {
  World w;
  for (int i = 0; i < 5; ++i) w.renderer.RenderFrame();  // textures and texts made once
  long before = bench_alloc::Count();
  for (auto _ : state) w.renderer.RenderFrame();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(bench_alloc::Count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the game's frame loop around it and effects alive: particles and trails simulate each step.
void BM_StepAndRenderWithEffects(benchmark::State& state) {
  World w;
  Scene* scene = w.engine.scenes().GetScene("Bench");
  for (int i = 0; i < 10; ++i) {
    Node* n = scene->CreateRoot("Effect");
    n->SetLocalPosition({-4.f + i, 0, 0});
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->sprite = Sprite::Get("bench/s2");
    // At 1/60 s a step this is about one particle per step, so the 120 warm-up steps ask for more
    // than the cap of 100.
    ps->emissionRate = 60;
    ps->maxParticles = 100;
    ps->startSpeed = 2;
    ps->Play();
    auto* trail = n->AddComponent<TrailRenderer>();
    // The balls of motion peak at about 3 / 60 = 0.05 units a step, above this threshold except
    // near the turning points.
    trail->minVertexDistance = 0.01f;
  }
  w.renderer.Attach(w.engine);
  w.renderer.SetRenderEveryFrame(true);
  float t = 0;
  // Only y changes; x stays fixed and serves as the phase, so the ten effects bob out of step. The
  // walk covers all roots, and the name test leaves the camera and sprites still.
  auto move = [&] {
    t += 1.f / 60;
    for (auto& r : scene->roots())
      if (r->name == "Effect")
        r->SetLocalPosition({r->localPosition().x, std::sin(t * 3 + r->localPosition().x), r->localPosition().z});
  };
  for (int i = 0; i < 120; ++i) {
    move();
    w.engine.Step(1.f / 60);
  }
  long before = bench_alloc::Count();
  // The move is inside the loop, so its time and allocations count towards the result too.
  for (auto _ : state) {
    move();
    w.engine.Step(1.f / 60);
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(bench_alloc::Count() - before), benchmark::Counter::kAvgIterations);
  w.renderer.Detach();
}
BENCHMARK(BM_StepAndRenderWithEffects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
