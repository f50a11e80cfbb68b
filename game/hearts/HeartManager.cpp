#include "game/hearts/HeartManager.h"

#include <algorithm>
#include <cctype>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreSystem.h"
#include "game/core/KoreaTime.h"
#include "game/core/UseHeartArgument.h"
#include "game/core/Wiring.h"

YORLA_TYPE(HeartManager, CoreMessageHandler, aPIData, heartMax);

[[maybe_unused]] const bool kWiring = Wiring::Declare<HeartManager>([](const HeartManager& m, Wiring& w) {
  const auto handles = [&](CoreMessage message) {
    return std::find(m.messageCanHandle.begin(), m.messageCanHandle.end(), message) != m.messageCanHandle.end();
  };
  if (handles(CoreMessage::USE_HEART)) w.Answers(CoreMessage::USE_HEART, std::nullopt);
  if (handles(CoreMessage::REFILL_HEARTS)) w.Answers(CoreMessage::REFILL_HEARTS, CoreMessage::SUCCESS_PURCHASE_HEART);
});

using YorlaAPI::DateTime;
using YorlaAPI::UserState;

namespace {

/// The time that is always past: what an absent or unreadable time text stands for.
DateTime AlwaysPast() { return *YorlaAPI::ParseTimeText("1994-11-28T00:00:00"); }

/// "MM/dd/yyyy HH:mm:ss" rewritten as a first-format text, or empty when the shape does not match.
std::string FromMonthDayYear(const std::string& s) {
  static constexpr char shape[] = "dd/dd/dddd dd:dd:dd";
  if (s.size() < YorlaAPI::timeTextLength) return "";
  for (std::size_t i = 0; i < YorlaAPI::timeTextLength; ++i) {
    const char c = s[i];
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return "";
  }
  return s.substr(6, 4) + "-" + s.substr(0, 2) + "-" + s.substr(3, 2) + "T" + s.substr(11, 8);
}

}  // namespace

HeartManager::HeartManager() { messageCanHandle = {CoreMessage::USE_HEART, CoreMessage::REFILL_HEARTS}; }

DateTime HeartManager::ParseDateTimeString(const std::string& dateAsString) {
  if (dateAsString.empty()) return AlwaysPast();
  if (auto t = YorlaAPI::ParseTimeText(dateAsString)) return *t;
  if (auto t = YorlaAPI::ParseTimeText(FromMonthDayYear(dateAsString))) return *t;
  engine::Log::Info("HeartManager :: \"" + dateAsString + "\" is no time text; read as a time long past");
  return AlwaysPast();
}

YorlaAPI::AbstractNetworkManager* HeartManager::Net() const {
  if (networkManager) return networkManager.get();
  CoreSystem* core = CoreSystem::GetInstance();
  return core ? core->networkManager() : nullptr;
}

HeartManager::State HeartManager::StateFor(int hearts, DateTime freeUntil) const {
  if (KoreaTime::Now() < freeUntil) return State::Free;
  if (hearts >= heartMax) return State::Full;
  if (hearts <= 0) return State::Empty;
  return State::Normal;
}

void HeartManager::StartHeartCountdown() {
  const State s = currentState.Value();
  if (s != State::Normal && s != State::Empty) return;
  // Before the sign-in the model holds no account. An account without a heart time has no refill clock running
  // (the server and the proxy start one whenever the hearts drop below five): read as long past, it would ask for a
  // heart nobody scheduled.
  const std::string& filledAt = aPIData->heartFilledAt->Value();
  if (!aPIData->user->Value() || filledAt.empty()) return;
  const DateTime due = ParseDateTimeString(filledAt);
  // A countdown left over from before a refill would end early, the proxy would refuse that heart and no countdown
  // would be left: a running one is kept only while it runs to the stored due time.
  const bool stale = heartTimer.counting() && heartTimer.destinationTime() != due;
  heartTimer.StartTimer(*this, due, stale);
}

void HeartManager::Start() {
  if (!aPIData) {
    engine::Log::Error(ToString() + " :: no aPIData set; hearts are not followed");
    return;
  }
  FollowModel();
  aPIData->OnPropertiesRemade.Add(this, [this] { FollowModel(); });

  heartTimer.OnElapsed()
      .Subscribe([this] {
        switch (currentState.Value()) {
          case State::Normal:
          case State::Empty: AcquireHeart(); break;
          case State::Free:
            if (auto* net = Net()) net->HeartFreeExpired(Answer("Heart free expired!", nullptr));
            break;
          case State::Full: break;
        }
      })
      .AddTo(this);
}

void HeartManager::OnDestroy() {
  if (aPIData) aPIData->OnPropertiesRemade.Remove(this);
}

void HeartManager::FollowModel() {
  if (!aPIData || !aPIData->heart) return;
  // The start-up's model download makes the model's properties anew after this manager started: follow the new ones.
  for (auto& d : follow_) d.Dispose();
  follow_.clear();
  // The state first, so the countdowns below see it for the current values too (a full stock starts none).
  auto freeUntil =
      aPIData->heartFreeUntil->AsObservable().Select([](const std::string& text) { return ParseDateTimeString(text); });
  follow_.push_back(
      engine::rx::CombineLatest(aPIData->heart->AsObservable(), freeUntil, [this](int hearts, DateTime end) {
        return StateFor(hearts, end);
      }).Subscribe([this](State s) {
          currentState.SetValue(s);
        }).AddTo(this));
  follow_.push_back(
      aPIData->heartFilledAt->Subscribe([this](const std::string&) { StartHeartCountdown(); }).AddTo(this));
  follow_.push_back(aPIData->heartFreeUntil
                        ->Subscribe([this](const std::string& text) {
                          const DateTime end = ParseDateTimeString(text);
                          if (end > KoreaTime::Now()) heartTimer.StartTimer(*this, end, true);
                        })
                        .AddTo(this));
  // The model writes the hearts before the two times, so when a free period ends the heart time has already gone by
  // while the state still read Free. The whole record is set last: start the heart countdown there if it is missing.
  follow_.push_back(
      aPIData->userState->Subscribe([this](const std::shared_ptr<UserState>&) { StartHeartCountdown(); }).AddTo(this));
}

void HeartManager::HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) {
  if (message == CoreMessage::USE_HEART)
    UseHeart(std::dynamic_pointer_cast<UseHeartArgument>(arg));
  else if (message == CoreMessage::REFILL_HEARTS)
    RefillHearts();
}

void HeartManager::UseHeart(const std::shared_ptr<UseHeartArgument>& arg) {
  if (!arg) engine::Log::Info("HeartManager :: USE_HEART came without a UseHeartArgument; nobody is told the answer");
  YorlaAPI::AbstractNetworkManager* net = Net();
  if (!net) {
    engine::Log::Error(ToString() + " :: no network manager; no heart can be used");
    if (arg && arg->callback) arg->callback(false);
    return;
  }
  net->UseHeart(Answer(nullptr, nullptr, [arg](bool granted) {
    if (arg && arg->callback) arg->callback(granted);
  }));
}

void HeartManager::RefillHearts() {
  YorlaAPI::AbstractNetworkManager* net = Net();
  if (!net) return;
  net->WaitForResponse().RefillHeartByAd(
      Answer("Refill Heart!", "Could not refull Heart! Maybe illegal request", [](bool granted) {
        CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
        if (granted && hub) hub->BroadcastMessage(CoreMessage::SUCCESS_PURCHASE_HEART, nullptr);
      }));
}

void HeartManager::AcquireHeart() {
  YorlaAPI::AbstractNetworkManager* net = Net();
  if (!net) return;
  net->AcquireHeart(Answer("Get Heart!", "Could not get Heart! Maybe illegal request"));
}

YorlaAPI::Callback<UserState> HeartManager::Answer(const char* granted, const char* refused,
                                                   std::function<void(bool ok)> then) {
  // The answer may come frames later, after this manager is gone: it then changes nothing.
  return [self = engine::Ref<HeartManager>(this), granted, refused, then = std::move(then)](
             bool success, std::shared_ptr<UserState> state) {
    if (!self) return;
    const bool ok = success && state;
    if (const char* line = ok ? granted : refused) engine::Log::Info(line);
    if (ok) self->aPIData->SetUserState(state);
    if (then) then(ok);
  };
}
