#pragma once
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/object/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

namespace render_test {

/// A fresh directory, removed with everything in it afterwards.
class ScratchDir {
 public:
  explicit ScratchDir(const char* prefix = "yorla-render-") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Writes a PNG whose pixel (x, y) (y down) has the colour `fn` returns.
inline void WritePng(const std::filesystem::path& file, int w, int h, const std::function<SDL_Color(int, int)>& fn) {
  std::filesystem::create_directories(file.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      SDL_Color c = fn(x, y);
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
          SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
    }
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
}

/// Test art made once per test program: solid, two-coloured, wide, disc-shaped and corner-pivoted sprites at
/// 100 pixels per unit, with a manifest.
///   test/red, test/white  100 x 100 (1 x 1 world units)
///   test/wide             200 x 100, white
///   test/halves           100 x 100, left half red, right half blue
///   test/disc             100 x 100, a white disc of radius 50 on transparent pixels
///   test/corner           100 x 100, white, pivot at the bottom left, offset (0.25, -0.5)
///   test/frame            30 x 30 UI sprite (1 pixel per unit): a red 10-pixel nine-slice border around blue
inline const std::filesystem::path& TestArtDir() {
  static ScratchDir dir("yorla-render-art-");
  static bool made = false;
  if (!made) {
    made = true;
    auto p = dir.path();
    WritePng(p / "test/red.png", 100, 100, [](int, int) { return SDL_Color{255, 0, 0, 255}; });
    WritePng(p / "test/white.png", 100, 100, [](int, int) { return SDL_Color{255, 255, 255, 255}; });
    WritePng(p / "test/wide.png", 200, 100, [](int, int) { return SDL_Color{255, 255, 255, 255}; });
    WritePng(p / "test/halves.png", 100, 100, [](int x, int) {
      return x < 50 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 255, 255};
    });
    WritePng(p / "test/disc.png", 100, 100, [](int x, int y) {
      float dx = x + 0.5f - 50, dy = y + 0.5f - 50;
      return dx * dx + dy * dy <= 50 * 50 ? SDL_Color{255, 255, 255, 255} : SDL_Color{0, 0, 0, 0};
    });
    WritePng(p / "test/corner.png", 100, 100, [](int, int) { return SDL_Color{255, 255, 255, 255}; });
    WritePng(p / "test/frame.png", 30, 30, [](int x, int y) {
      bool edge = x < 10 || y < 10 || x >= 20 || y >= 20;
      return edge ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 255, 255};
    });
    std::ofstream(p / "manifest.json") << R"({ "sprites": [
      { "name": "test/red", "width": 100, "height": 100, "pixelsPerUnit": 100 },
      { "name": "test/white", "width": 100, "height": 100, "pixelsPerUnit": 100 },
      { "name": "test/wide", "width": 200, "height": 100, "pixelsPerUnit": 100 },
      { "name": "test/halves", "width": 100, "height": 100, "pixelsPerUnit": 100 },
      { "name": "test/disc", "width": 100, "height": 100, "pixelsPerUnit": 100 },
      { "name": "test/corner", "width": 100, "height": 100, "pixelsPerUnit": 100, "pivot": [0, 0],
        "offset": [0.25, -0.5] },
      { "name": "test/frame", "width": 30, "height": 30, "pixelsPerUnit": 1, "border": [10, 10, 10, 10] } ] })";
  }
  return dir.path();
}

/// Log lines that start with `prefix` (for lines that end in a system's error text).
inline int CountStarting(const engine::CaptureSink& log, std::string_view prefix) {
  int n = 0;
  for (auto& l : log.lines) n += l.text.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

inline bool Near(engine::Color a, engine::Color b, float tol = 0.03f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

inline std::string Show(engine::Color c) {
  return '(' + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ')';
}

inline ::testing::AssertionResult PixelIs(const engine::OffscreenRenderer& r, int x, int y, engine::Color expected) {
  engine::Color actual = r.PixelAt(x, y);
  if (Near(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Show(actual) << ", expected "
                                       << Show(expected);
}

#define EXPECT_PIXEL(renderer, x, y, expected) EXPECT_TRUE(render_test::PixelIs(renderer, x, y, expected))

/// The box around every pixel brighter than `threshold` (any channel) on a black canvas; count 0 when none is.
struct LitArea {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
};
inline LitArea FindLit(const engine::OffscreenRenderer& r, float threshold = 0.25f) {
  LitArea a;
  for (int y = 0; y < engine::Renderer::kHeight; ++y)
    for (int x = 0; x < engine::Renderer::kWidth; ++x) {
      engine::Color c = r.PixelAt(x, y);
      if (std::max({c.r, c.g, c.b}) <= threshold) continue;
      ++a.count;
      a.minX = std::min(a.minX, x);
      a.maxX = std::max(a.maxX, x);
      a.minY = std::min(a.minY, y);
      a.maxY = std::max(a.maxY, y);
    }
  return a;
}

/// An engine with one scene, the test art, and an offscreen renderer. The default camera sits at the origin with
/// orthographicSize 6.4, so one world unit is 100 canvas units and world (0, 0) is canvas (360, 640).
class RenderTest : public EngineTest {
 protected:
  static constexpr engine::Color kBlack{0, 0, 0, 1};
  static constexpr engine::Color kRed{1, 0, 0, 1};
  static constexpr engine::Color kBlue{0, 0, 1, 1};
  static constexpr engine::Color kWhite{1, 1, 1, 1};

  void SetUp() override {
    EngineTest::SetUp();
    engine::Sprite::SetArtDirectory(TestArtDir().string());
    scene_ = engine_->scenes().CreateScene("Render");
    renderer_.Attach(*engine_);  // draws only when asked, but its frames are drawn: effects and looks run
  }
  void TearDown() override {
    renderer_.Detach();
    EngineTest::TearDown();
  }

  engine::Camera* MakeCamera(engine::Vec3 position = {}, float orthographicSize = 6.4f, engine::Color bg = kBlack,
                             const char* tag = "MainCamera") {
    engine::Node* n = scene_->CreateRoot("Camera");
    n->tag = tag;
    n->SetLocalPosition(position);
    auto* c = n->AddComponent<engine::Camera>();
    c->orthographicSize = orthographicSize;
    c->backgroundColor = bg;
    return c;
  }

  engine::SpriteRenderer* MakeSprite(const char* sprite, engine::Vec3 position, int sortingOrder = 0,
                                     engine::Color color = kWhite) {
    engine::Node* n = scene_->CreateRoot(sprite);
    n->SetLocalPosition(position);
    auto* s = n->AddComponent<engine::SpriteRenderer>();
    s->sprite = engine::Sprite::Get(sprite);
    s->sortingOrder = sortingOrder;
    s->color = color;
    return s;
  }

  engine::Scene* scene_ = nullptr;
  engine::OffscreenRenderer renderer_;
};

}  // namespace render_test
