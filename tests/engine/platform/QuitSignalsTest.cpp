/*
 * Checks that SIGTERM, SIGINT or closing the window ends a run, both in the bare engine loop and
 * in the window's loop. A raised signal is at first only noted; the engine given to Watch turns it
 * into a quit request as frames run, so the tests step frames and count them until that request
 * appears. Signal handlers belong to the whole process, hence they are installed and removed
 * around each test and again between cases.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <functional>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platform/QuitSignals.h"
#include "engine/render/Window.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

class QuitOnSignal : public ::testing::Test {
 protected:
  void SetUp() override { QuitSignals::Install(); }
  void TearDown() override { QuitSignals::Uninstall(); }
  CaptureSink log_;
};

TEST_F(QuitOnSignal, ASignalEndsTheLoopAfterTheFrameThatNoticesIt) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    // The second round must start with no signal noted, since its first five frames have to pass
    // without a quit.
    QuitSignals::Uninstall();
    QuitSignals::Install();
    log_.Clear();
    Engine eng;
    QuitSignals::Watch(eng);
    eng.RunFrames(5);
    EXPECT_FALSE(eng.quitRequested());
    ::raise(sig);  // the handler only takes note: the process goes on
    EXPECT_EQ(QuitSignals::Received(), sig);
    int frames = 0;
    // The limit of 100 turns an unnoticed signal into a failed count instead of an endless loop.
    while (!eng.quitRequested() && frames < 100) {
      eng.Step(kManualFrame);
      ++frames;
    }
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(log_.Contains(sig == SIGINT ? "Quitting on SIGINT" : "Quitting on SIGTERM"));
  }
}

// The window's loop, with SDL's offscreen video driver so no display is needed.
TEST_F(QuitOnSignal, TheWindowEndsOnASignalOrWhenClosedWithinAFramePausedOrNot) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto window = Window::Open();
  if (!window) GTEST_SKIP() << "SDL has no offscreen video driver here";
  struct Case {
    const char* name;
    bool pausedFirst;
    std::function<void()> ask;
  };
  const std::vector<Case> cases = {
      {"SIGTERM", false, [] { ::raise(SIGTERM); }},
      {"SIGINT while in the background", true, [] { ::raise(SIGINT); }},
      {"window closed", false,
       [&] {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_CLOSE;
         // SDL events name their window by id, so the event carries that of the window under test.
         e.window.windowID = SDL_GetWindowID(window->sdl());
         SDL_PushEvent(&e);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuitSignals::Uninstall();
    QuitSignals::Install();
    Engine eng;
    QuitSignals::Watch(eng);
    WindowApp app(eng, *window);
    // The event goes straight to the app instead of through SDL's queue, so the pause is in place
    // before the next frame.
    if (c.pausedFirst) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      app.HandleEvent(e);
      ASSERT_TRUE(app.paused());
    }
    app.RunFrame();
    c.ask();
    int frames = 0;
    while (!eng.quitRequested() && frames < 100) {
      app.RunFrame();
      ++frames;
    }
    EXPECT_LE(frames, 1);
    EXPECT_TRUE(eng.quitRequested());
  }
  // Destroyed before the variable is taken back, so the window lives and ends under one driver
  // setting.
  window.reset();
  ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace engine
