#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/rx/ReactiveProperty.h"
#include "game/core/CoreMessageHandler.h"
#include "game/core/Timer.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"

class UseHeartArgument;

/// The client side of hearts: sends the heart requests, hands their answers to the model, runs one countdown (to the
/// next heart, or to the end of a free period) and publishes a state for display. The rules themselves live in the
/// request proxy and on the server. Reached as CoreSystem::heartManager; handles USE_HEART and REFILL_HEARTS.
class HeartManager : public CoreMessageHandler {
 public:
  /// Normal: 1 to 4 hearts; Full: 5 or more; Empty: none; Free: a free period runs, whatever the hearts.
  enum class State { Normal = 0, Full = 1, Empty = 2, Free = 3 };

  HeartManager();

  /// Derived from the model, never stored.
  engine::rx::ReactiveProperty<State> currentState{State::Normal};
  /// The user model. Scene setting.
  YorlaAPI::YorlaAPIModel* aPIData = nullptr;
  /// A fixed server client (tests); when unset, every request asks CoreSystem for the one in use, since the
  /// start-up may switch to the offline server after this manager started.
  engine::Ref<YorlaAPI::AbstractNetworkManager> networkManager;
  int heartMax = 5;
  /// One countdown for both: the next heart while Normal or Empty, the end of the free period while Free.
  Timer heartTimer;

  /// Time to the next heart (read while Normal or Empty).
  std::chrono::seconds heartFilledAfter() const { return heartTimer.timeLeft(); }
  /// Rest of the free period (read while Free).
  std::chrono::seconds heartFreeTime() const { return heartTimer.timeLeft(); }

  void Reflect(engine::Reflector& r) override;
  /// Takes the network manager and follows the model (current values first), and again whenever the model's
  /// properties are made anew (the start-up's model download does).
  void Start() override;
  void OnDestroy() override;
  void HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) override;

  /// Spends a heart through the network manager; on success the answer goes into the model. The callback is told
  /// the success flag in every case (a missing argument is logged and the heart is still asked for). Like every
  /// answer to this manager, one that comes after it was destroyed is dropped: nobody is told, the model is left.
  void UseHeart(const std::shared_ptr<UseHeartArgument>& arg);
  /// Refills the hearts after a rewarded advertisement; announces SUCCESS_PURCHASE_HEART on success.
  void RefillHearts();
  /// Asks for the heart that the countdown says is due.
  void AcquireHeart();

  /// A time text of the form yyyy-MM-ddTHH:mm:ss (first 19 characters), or MM/dd/yyyy HH:mm:ss. An empty text gives
  /// 1994-11-28T00:00:00, a time always past; so does a text of neither form, with a log line, so a damaged stored
  /// time reads as "no free period" and "a heart is due" (the proxy then decides) rather than stopping the game.
  static YorlaAPI::DateTime ParseDateTimeString(const std::string& dateAsString);

 private:
  /// While Normal or Empty with an account and a heart time: counts down to the model's heartFilledAt, unless a
  /// countdown to that time already runs.
  void StartHeartCountdown();
  State StateFor(int hearts, YorlaAPI::DateTime freeUntil) const;
  YorlaAPI::AbstractNetworkManager* Net() const;
  /// The callback of a heart request. While this manager lives, it writes `granted` (or `refused`) to the log when
  /// given, puts a granted state into the model, and then tells `then` whether the request was granted.
  YorlaAPI::Callback<YorlaAPI::UserState> Answer(const char* granted, const char* refused,
                                                 std::function<void(bool ok)> then = nullptr);
  void FollowModel();
  std::vector<engine::rx::Disposable> follow_;
};
