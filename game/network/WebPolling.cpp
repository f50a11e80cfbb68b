/*
 * Counts leases against one shared hook record, so the first lease adds the polling hook and the
 * last one removes it. A lease remembers its engine, and once another engine takes over the
 * record, leases of the earlier one no longer count.
 */
#include "game/network/WebPolling.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Platform.h"

namespace YorlaAPI {
namespace {
struct Hook {
  engine::Engine* engine = nullptr;
  int id = 0;
  int leases = 0;
};
Hook& TheHook() {
  static Hook hook;
  return hook;
}
}  // namespace

WebPollingLease::WebPollingLease() : engine_(engine::Engine::Current()) {
  if (!engine_) {
    engine::Log::Warning("Web requests :: no engine running; answers wait for an explicit Poll");
    return;
  }
  Hook& h = TheHook();
  if (h.engine != engine_ || h.leases == 0) {
    // A hook left on an engine that is gone needs no removal: it went with that engine.
    h.engine = engine_;
    h.leases = 0;
    h.id = engine_->AddHook(engine::Engine::Phase::Input, [] { engine::Platform::Web().Poll(); });
  }
  ++h.leases;
}

WebPollingLease::~WebPollingLease() {
  if (!engine_) return;
  Hook& h = TheHook();
  // A lease from an engine since replaced must not lower the count of the present one.
  if (h.engine != engine_ || h.leases == 0) return;
  if (--h.leases == 0 && engine::Engine::Current() == engine_) engine_->RemoveHook(h.id);
}

int WebPollingLease::ActiveLeases() {
  const Hook& h = TheHook();
  return h.engine == engine::Engine::Current() ? h.leases : 0;
}

}  // namespace YorlaAPI
