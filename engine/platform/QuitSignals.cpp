/*
 * Turns SIGTERM and SIGINT into an orderly quit: the handler only stores the signal number in one
 * flag, and a hook in the engine's input phase reads that flag, logs once and calls Engine::Quit.
 */
#include "engine/platform/QuitSignals.h"

#include <signal.h>

#include <string>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"

namespace engine {
namespace {

volatile sig_atomic_t received = 0;

void OnSignal(int sig) {
  if (received != 0) {
    // Asked twice: the frames that would have noticed are not running.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    // The signal is blocked while its own handler runs, so the raised one takes effect only after
    // this return.
    return;
  }
  received = sig;
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

void QuitSignals::Install() {
  Handle(SIGTERM, &OnSignal);
  Handle(SIGINT, &OnSignal);
}

void QuitSignals::Uninstall() {
  Handle(SIGTERM, SIG_DFL);
  Handle(SIGINT, SIG_DFL);
  received = 0;
}

int QuitSignals::Received() { return received; }

int QuitSignals::Watch(Engine& engine) {
  return engine.AddHook(Engine::Phase::Input, [&engine, noticed = false]() mutable {
    if (noticed || received == 0) return;
    noticed = true;
    Log::Info(std::string("Quitting on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
    engine.Quit();
  });
}

}  // namespace engine
