// The top-100 tab with a full list: a frame stepped and drawn offscreen while the list scrolls, and the refill of
// all hundred rows when a new leaderboard arrives. A phone frame has 16.7 ms; the scrolled frame must stay far below
// it, and once warm it allocates nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/AllocationCounter.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/Loader.h"
#include "engine/object/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/SpriteSet.h"
#include "game/leaderboard/Top100Panel.h"
#include "game/leaderboard/Top100Record.h"
#include "game/server/YorlaAPIModel.h"

namespace {

using namespace engine;

std::shared_ptr<YorlaAPI::Leaderboard> Board(int generation, int rows = 100) {
  auto b = std::make_shared<YorlaAPI::Leaderboard>();
  for (int i = 0; i < rows; ++i) {
    auto r = std::make_shared<YorlaAPI::LeaderboardRecord>();
    r->user = std::make_shared<YorlaAPI::User>();
    r->user->username = "Player" + std::to_string(i + generation);
    r->rank = i + 1;
    r->rating = 9000 - 10 * i + generation;
    b->top_100.push_back(r);
  }
  return b;
}

/// The tab as the page lays it out: a masked viewport scrolling the content, with the first row from the prefab.
struct Tab {
  Tab(int rows, bool draw) {
    Log::SetStderr(false);
    Scene* scene = engine.scenes().CreateScene("Home");
    Node* canvas = scene->CreateRoot("Canvas");
    canvas->AddComponent<RectTransform>()->SetSizeDelta({720, 1280});
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    Node* view = canvas->CreateChild("Viewport");
    view->AddComponent<RectTransform>()->SetSizeDelta({660, 1000});
    view->AddComponent<RectMask2D>();
    scroll = view->AddComponent<ScrollRect>();
    Node* content = view->CreateChild("Content");
    auto* contentRect = content->AddComponent<RectTransform>();
    contentRect->SetAnchorMin({0.5f, 1});
    contentRect->SetAnchorMax({0.5f, 1});
    contentRect->SetPivot({0.5f, 1});
    contentRect->SetSizeDelta({640, 100});
    scroll->content = contentRect;
    scroll->viewport = view->GetComponent<RectTransform>();
    backgrounds.taggedSpriteList = {{"top1", Sprite::Get("ui/button_yellow")},
                                    {"top2", Sprite::Get("ui/button")},
                                    {"top3", Sprite::Get("ui/button_green")},
                                    {"record", Sprite::Get("ui/square")},
                                    {"me", Sprite::Get("ui/panel")}};
    Prefab* rowPrefab = Loader::GetPrefab("leaderboard/top100_record");
    Node* first = Instantiate(rowPrefab, {}, 0, content);
    auto* record = first->GetComponent<Top100Record>();
    record->top100Set = &backgrounds;
    record->aPIModel = &model;
    panel = view->AddComponent<Top100Panel>();
    panel->aPIData = &model;
    panel->viewPort = contentRect;
    panel->recordPrefab = rowPrefab;
    panel->records.push_back(record);
    if (draw) {
      renderer.Attach(engine);
      renderer.SetRenderEveryFrame(true);
    }
    engine.Step(1.f / 60);
    model.SetLeaderboard(Board(0, rows));
  }
  ~Tab() { renderer.Detach(); }
  /// One frame with the content moved by `dy` canvas units.
  void ScrollFrame(float dy) {
    RectTransform& c = *scroll->content;
    c.SetAnchoredPosition({c.anchoredPosition().x, c.anchoredPosition().y + dy});
    engine.Step(1.f / 60);
  }

  Engine engine;
  OffscreenRenderer renderer;
  YorlaAPI::YorlaAPIModel model;
  SpriteSet backgrounds;
  ScrollRect* scroll = nullptr;
  Top100Panel* panel = nullptr;
};

// Argument 0: rows in the list; argument 1: drawn (1) or only stepped (0). A list of 100 rows should cost about
// what a screenful of 12 costs: rows outside the viewport are clipped, not drawn.
void BM_ScrollTop100(benchmark::State& state) {
  Tab tab(static_cast<int>(state.range(0)), state.range(1) != 0);
  const float bottom = 95.f * static_cast<float>(state.range(0)) - 1000;
  float dir = 12;
  auto step = [&] {
    const float y = tab.scroll->content->anchoredPosition().y;
    if (y > bottom || y < 0) dir = -dir;  // up and down the whole list
    tab.ScrollFrame(dir);
  };
  for (int i = 0; i < 1500; ++i) step();  // every row's texts drawn once
  long before = bench_alloc::Count();
  for (auto _ : state) step();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(bench_alloc::Count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollTop100)->Args({12, 1})->Args({100, 1})->Args({12, 0})->Args({100, 0})->Unit(benchmark::kMicrosecond);

void BM_RefillTop100(benchmark::State& state) {
  Tab tab(100, false);
  int generation = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto board = Board(++generation);
    state.ResumeTiming();
    tab.model.SetLeaderboard(board);
    tab.engine.Step(1.f / 60);
  }
}
BENCHMARK(BM_RefillTop100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
