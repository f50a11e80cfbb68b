#pragma once

namespace engine {
class Engine;
}

namespace YorlaAPI {

/// Keeps Platform::Web().Poll() joined to the input phase of the current engine's frame while at least one lease
/// lives, so web answers arrive on the main thread once per frame. Leases share one hook per engine: however many
/// clients hold one, the web is polled once a frame. A lease taken with no engine running polls nothing (and says
/// so); the answers then wait for whoever calls Poll. Main thread only.
class WebPollingLease {
 public:
  WebPollingLease();
  ~WebPollingLease();
  WebPollingLease(const WebPollingLease&) = delete;
  WebPollingLease& operator=(const WebPollingLease&) = delete;

  /// Leases alive on the current engine (tests).
  static int ActiveLeases();

 private:
  engine::Engine* engine_ = nullptr;
};

}  // namespace YorlaAPI
