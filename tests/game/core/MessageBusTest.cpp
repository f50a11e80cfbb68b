/*
 * Pins how messages sent through CoreMessageSender reach their receivers by way of
 * CoreMessageBroadcaster. Handlers in OnMessageReceived run in the order they were added, and
 * stream subscribers are served by a forwarder that the hub puts in the same list when it starts.
 * Delivery happens inside the send call, so the tests read the recorded calls straight after it
 * and run frames only to start components, fire hooks, finish destruction or let a transition
 * pass. The second fixture loads a scene in which messages drive a FiniteStateMachine through
 * scene events.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/object/TypeRegistry.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageHandler.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

using Arg = std::shared_ptr<CoreMessageArgument>;
using Calls = std::vector<std::string>;

std::string Name(CoreMessage m) { return std::string(ToString(m)); }

/// A hub that has not started yet (so handlers can be added before its forwarder), a sender, and a call list.
class MessageBus : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scene_ = engine_->scenes().CreateScene("Core");
    Node* hubNode = scene_->CreateRoot("Hub");
    hub_ = hubNode->AddComponent<CoreMessageBroadcaster>();
    sender_ = hubNode->AddComponent<CoreMessageSender>();
  }

  /// Adds a handler owned by `owner` that records "<label> <MESSAGE>" and then runs `then`.
  void Record(const void* owner, const std::string& label, std::function<void(CoreMessage)> then = nullptr,
              int id = 0) {
    // The label and callback are copied into the handler because it outlives this call. The
    // message is recorded before the callback runs, so anything the callback sends shows up after
    // it in the list.
    hub_->OnMessageReceived.Add(owner, id, [this, label, then](CoreMessage m, const Arg&) {
      calls_.push_back(label + " " + Name(m));
      if (then) then(m);
    });
  }

  // Returns the calls and leaves the list empty, so each expectation covers only what was sent
  // since the last one.
  std::vector<std::string> TakeCalls() { return std::exchange(calls_, {}); }

  Scene* scene_ = nullptr;
  CoreMessageBroadcaster* hub_ = nullptr;
  CoreMessageSender* sender_ = nullptr;
  std::vector<std::string> calls_;
  // Owners of handlers: only their addresses matter.
  int h1_ = 0, h2_ = 0, h3_ = 0;
};

TEST_F(MessageBus, MessageWithoutReceiversIsANoOp) {
  // Sent once before the hub has started and once after, since its forwarder is in the list only
  // the second time.
  sender_->SendCoreMessage(CoreMessage::GAME_OVER);
  engine_->RunFrames(1);
  sender_->SendCoreMessage(CoreMessage::GAME_OVER);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(MessageBus, HandlerListIsTakenWhenADeliveryBegins) {
  bool once = true;
  Record(&h1_, "h1", [&](CoreMessage) {
    // The list is changed during the first delivery only; otherwise the second send would add h3
    // once more.
    if (!std::exchange(once, false)) return;
    hub_->OnMessageReceived.Remove(&h2_);
    Record(&h3_, "h3");
  });
  Record(&h2_, "h2");
  sender_->SendCoreMessage(CoreMessage::REPLAY);
  EXPECT_EQ(TakeCalls(), (Calls{"h1 REPLAY", "h2 REPLAY"}));  // h2 removed meanwhile, h3 added meanwhile
  sender_->SendCoreMessage(CoreMessage::REPLAY);
  EXPECT_EQ(TakeCalls(), (Calls{"h1 REPLAY", "h3 REPLAY"}));
}

TEST_F(MessageBus, NestedSendCompletesInsideTheOuterDelivery) {
  // h1 answers REPLAY with GAME_OVER after removing h2 and adding h3: the nested delivery is a later message, so
  // it already follows both changes, while the outer one still goes to h2 and not to h3.
  Record(&h1_, "h1", [&](CoreMessage m) {
    // The nested GAME_OVER comes back to this same handler, and this return is what stops it from
    // sending again without end.
    if (m != CoreMessage::REPLAY) return;
    hub_->OnMessageReceived.Remove(&h2_);
    Record(&h3_, "h3");
    sender_->SendCoreMessage(CoreMessage::GAME_OVER);
  });
  Record(&h2_, "h2");
  sender_->SendCoreMessage(CoreMessage::REPLAY);
  // The outer REPLAY reaches h2 last because the nested send returns only when its own delivery is
  // finished.
  EXPECT_EQ(TakeCalls(), (Calls{"h1 REPLAY", "h1 GAME_OVER", "h3 GAME_OVER", "h2 REPLAY"}));
  sender_->SendCoreMessage(CoreMessage::HOME_LOADED);
  EXPECT_EQ(TakeCalls(), (Calls{"h1 HOME_LOADED", "h3 HOME_LOADED"}));
}

TEST_F(MessageBus, StreamSubscribersRunAtTheForwardersPlace) {
  Record(&h1_, "before");
  engine_->RunFrames(1);  // the hub starts and adds its forwarder
  Record(&h2_, "after");
  auto d =
      hub_->SubscribeForMessage(CoreMessage::GAME_OVER).Subscribe([this](const CoreMessageBroadcaster::MessagePair& p) {
        calls_.push_back("stream " + Name(p.first));
      });
  sender_->SendCoreMessage(CoreMessage::GAME_OVER);
  sender_->SendCoreMessage(CoreMessage::REPLAY);  // filtered out of the stream
  // The forwarder was added between the two handlers, so the stream's entry falls between theirs
  // for GAME_OVER and is absent for REPLAY.
  EXPECT_EQ(TakeCalls(),
            (Calls{"before GAME_OVER", "stream GAME_OVER", "after GAME_OVER", "before REPLAY", "after REPLAY"}));
  d.Dispose();
}

TEST_F(MessageBus, StreamCanBeSubscribedBeforeTheHubStarts) {
  int got = 0;
  // Subscribing does not need the forwarder, but delivery to the stream does, so a frame is run
  // before the message is sent.
  auto d = hub_->SubscribeForMessage(CoreMessage::REPLAY).Subscribe([&] { ++got; });
  engine_->RunFrames(1);
  sender_->SendCoreMessage(CoreMessage::REPLAY);
  EXPECT_EQ(got, 1);
  d.Dispose();
}

TEST_F(MessageBus, NameOverloadSendsTheNamedValueWithAnEmptyArgument) {
  std::vector<std::pair<int, Arg>> got;
  // Messages are kept as integers so that the checks below can pin the numeric values of the
  // enumerators, not just their names.
  hub_->OnMessageReceived.Add(&h1_, [&](CoreMessage m, const Arg& a) { got.emplace_back(static_cast<int>(m), a); });
  // Scene events reach the name overload through the registry, as buttons do.
  const auto* method = TypeRegistry::Instance().FindMethod("CoreMessageSender", "SendCoreMessage");
  ASSERT_NE(method, nullptr);
  (*method)(*sender_, json("GAME_OVER"));
  sender_->SendCoreMessage(std::string("SHOW_CHARACTER_POPUP"));
  ASSERT_EQ(got.size(), 2u);
  // GAME_OVER must stay 3 and SHOW_CHARACTER_POPUP 47; an enumerator slipped in ahead of them
  // would shift both.
  EXPECT_EQ(got[0].first, 3);
  ASSERT_NE(got[0].second, nullptr);
  // Applied to the dereferenced pointer, typeid gives the type of the object itself, so a derived
  // argument would not pass.
  EXPECT_EQ(typeid(*got[0].second), typeid(CoreMessageArgument));
  EXPECT_EQ(got[1].first, 47);
  // The list still holds the first argument, so the second cannot have been given the same address
  // by reuse.
  EXPECT_NE(got[1].second, got[0].second);  // a fresh argument per send
}

TEST_F(MessageBus, UnknownNameIsAnErrorAndSendsNothing) {
  Record(&h1_, "h1");
  // Matching is exact: another letter case or a trailing space is refused, and so is "3", although
  // that is the number of GAME_OVER.
  for (const char* name : {"game_over", "GAME_OVER ", "", "NOT_A_MESSAGE", "3"}) {
    log_.Clear();
    sender_->SendCoreMessage(std::string(name));
    EXPECT_EQ(TakeCalls(), Calls{}) << name;
    ASSERT_EQ(log_.lines.size(), 1u) << name;
    EXPECT_EQ(log_.lines[0].level, LogLevel::Error) << name;
    // The log must quote the name exactly as it was given, which makes a stray trailing space
    // visible.
    EXPECT_NE(log_.lines[0].text.find(std::string("\"") + name + "\""), std::string::npos) << log_.lines[0].text;
  }
}

TEST_F(MessageBus, PayloadReachesReceiversAsSentAndNullBecomesEmpty) {
  std::vector<Arg> got;
  hub_->OnMessageReceived.Add(&h1_, [&](CoreMessage, const Arg& a) { got.push_back(a); });
  auto result = std::make_shared<AdResultMessageArg>();
  result->isSuccess = true;
  sender_->SendCoreMessage(CoreMessage::WATCHING_AD_DONE, result);
  sender_->SendCoreMessage(CoreMessage::WATCHING_AD_DONE, nullptr);
  ASSERT_EQ(got.size(), 2u);
  // This compares pointers: the receiver gets the very object that was sent, not a copy.
  EXPECT_EQ(got[0], result);
  ASSERT_NE(got[1], nullptr);
  // The null was replaced by an argument that is not an ad result, so a receiver may dereference
  // what it gets but must check the cast.
  EXPECT_EQ(std::dynamic_pointer_cast<AdResultMessageArg>(got[1]), nullptr);
}

TEST_F(MessageBus, RemovalMatchesOwnerAndId) {
  Record(&h1_, "h1 first", nullptr, 0);
  Record(&h1_, "h1 second", nullptr, 1);
  Record(&h2_, "h2", nullptr, 1);
  // Both parts of the key have to match: h1 with id 0 stays, and so does h2, which shares the id
  // 1.
  hub_->OnMessageReceived.Remove(&h1_, 1);
  hub_->OnMessageReceived.Remove(&h3_, 0);  // no such handler
  // No frame has run, so the hub's forwarder is not in the list and the count covers the two
  // recorded handlers alone.
  EXPECT_EQ(hub_->OnMessageReceived.Count(), 2u);
  sender_->SendCoreMessage(CoreMessage::REPLAY);
  EXPECT_EQ(TakeCalls(), (Calls{"h1 first REPLAY", "h2 REPLAY"}));
}

TEST_F(MessageBus, ThrowingReceiverFailsAloneAndIsLogged) {
  hub_->OnMessageReceived.Add(&h1_, [](CoreMessage, const Arg&) { throw std::bad_cast(); });
  Record(&h2_, "h2");
  engine_->RunFrames(1);
  auto d = hub_->SubscribeForMessage(CoreMessage::REPLAY).Subscribe([] { throw std::out_of_range("no entry"); });
  auto d2 = hub_->SubscribeForMessage(CoreMessage::REPLAY).Subscribe([this] { calls_.push_back("stream"); });
  sender_->SendCoreMessage(CoreMessage::REPLAY);
  // Each throw comes first in its own list, one among the handlers and one among the stream's
  // subscribers, and the receiver after it still runs.
  EXPECT_EQ(TakeCalls(), (Calls{"h2 REPLAY", "stream"}));
  // One entry for each of the two exceptions.
  EXPECT_EQ(log_.lines.size(), 2u);
  for (auto& l : log_.lines) EXPECT_EQ(l.level, LogLevel::Error);
  d.Dispose();
  d2.Dispose();
}

/// A receiver that filters by its list and records what it accepts.
class RecordingHandler : public CoreMessageHandler {
 public:
  // Must be set before the first accepted message, because HandleMessage uses it without a check.
  std::vector<std::string>* calls = nullptr;
  void HandleMessage(CoreMessage m, const Arg&) override { calls->push_back("handle " + Name(m)); }
};

TEST_F(MessageBus, HandlerReactsOnlyToItsListWhileEnabled) {
  Node* n = scene_->CreateRoot("Receiver");
  // The node is switched off before the handler is added, so its message list and listener are in
  // place by the time it is enabled.
  n->SetActive(false);
  auto* handler = n->AddComponent<RecordingHandler>();
  handler->calls = &calls_;
  handler->messageCanHandle = {CoreMessage::USE_HEART, CoreMessage::REFILL_HEARTS};
  handler->OnHandleMessage.AddListener(this, [this] { calls_.push_back("scene event"); });
  n->SetActive(true);

  sender_->SendCoreMessage(CoreMessage::GAME_OVER);
  sender_->SendCoreMessage(CoreMessage::USE_HEART);
  // The scene event fires before HandleMessage, and GAME_OVER, which is not in the list, triggers
  // neither.
  EXPECT_EQ(TakeCalls(), (Calls{"scene event", "handle USE_HEART"}));

  handler->SetEnabled(false);
  sender_->SendCoreMessage(CoreMessage::REFILL_HEARTS);
  EXPECT_EQ(TakeCalls(), Calls{});
  handler->SetEnabled(true);  // registered again, once
  sender_->SendCoreMessage(CoreMessage::REFILL_HEARTS);
  // A second registration left over from the first enable would have doubled these two entries.
  EXPECT_EQ(TakeCalls(), (Calls{"scene event", "handle REFILL_HEARTS"}));
}

TEST_F(MessageBus, FirstAnswerIsTakenByARequestThatSubscribedBeforeSending) {
  engine_->RunFrames(1);
  // The "ad" answers its request on the next frame, twice over (a later answer belongs to a later request).
  int pendingAnswers = 0;
  // The request is only noted here. Answering from the end-of-frame hook makes the reply arrive
  // after the send has returned, as a real ad's would.
  hub_->OnMessageReceived.Add(&h1_, [&](CoreMessage m, const Arg&) {
    if (m == CoreMessage::WATCH_AD_HEART_HOME) pendingAnswers = 2;
  });
  auto answerer = engine_->AddHook(Engine::Phase::EndOfFrame, [&] {
    for (; pendingAnswers > 0; --pendingAnswers) {
      auto result = std::make_shared<AdResultMessageArg>();
      // The counter runs from 2 to 1, so the first answer reports success and the second failure,
      // which lets the check tell which one was taken.
      result->isSuccess = pendingAnswers == 2;
      sender_->SendCoreMessage(CoreMessage::WATCHING_AD_DONE, result);
    }
  });

  std::vector<bool> answers;
  int completions = 0;
  // Subscribed ahead of the request, so no answer can slip by. First ends the stream after one
  // value, which is why completion is expected once.
  auto d = hub_->SubscribeForMessage(CoreMessage::WATCHING_AD_DONE)
               .First()
               .Subscribe(
                   [&](const CoreMessageBroadcaster::MessagePair& p) {
                     answers.push_back(std::dynamic_pointer_cast<AdResultMessageArg>(p.second)->isSuccess);
                   },
                   [&] { ++completions; });
  sender_->SendCoreMessage(CoreMessage::WATCH_AD_HEART_HOME);
  engine_->RunFrames(2);
  // Had the second answer been let through, the list would be true, false.
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(completions, 1);
  // The hook holds references to locals of this test, so it has to go before they do.
  engine_->RemoveHook(answerer);
}

TEST_F(MessageBus, GetInstanceKeepsTheLiveHubAndFindsAnotherOnceItIsGone) {
  // This first call finds the hub and caches it, which the checks below build on.
  EXPECT_EQ(CoreMessageBroadcaster::GetInstance(), hub_);
  Scene* other = engine_->scenes().CreateScene("Other");
  // A second live hub makes the next check meaningful, as a new search would have something else
  // to return.
  auto* second = other->CreateRoot("Hub2")->AddComponent<CoreMessageBroadcaster>();
  hub_->node().SetActive(false);  // a search would skip it now; the cache keeps it while it lives
  EXPECT_EQ(CoreMessageBroadcaster::GetInstance(), hub_);
  engine_->scenes().Destroy(&hub_->node());
  // The destroyed hub is gone once a frame has run; only then does GetInstance search again.
  engine_->RunFrames(1);
  EXPECT_EQ(CoreMessageBroadcaster::GetInstance(), second);
  engine_->scenes().Destroy(&second->node());
  engine_->RunFrames(1);
  EXPECT_EQ(CoreMessageBroadcaster::GetInstance(), nullptr);
}

/// The scene data of a small game: a hub and sender, the top machine (Lobby, InGame with a 0.5 s way back), and two
/// CoreMessageHandlers whose scene events take the transitions.
class MessageWiring : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The test data has to be selected before the load, because the scene is looked up by name.
    UseTestData();
    scene_ = engine_->scenes().LoadScene("core/Wiring");
    fsm_ = scene_->Find("Game")->GetComponent<FiniteStateMachine>();
    sender_ = scene_->Find("Hub")->GetComponent<CoreMessageSender>();
    // Tied to the machine's lifetime with AddTo, so no handle is kept. It is in place before the
    // first frame, so later changes are not missed.
    fsm_->OnStateChanged().Subscribe([this](const std::string& s) { changes_.push_back(s); }).AddTo(fsm_);
  }
  Scene* scene_ = nullptr;
  FiniteStateMachine* fsm_ = nullptr;
  CoreMessageSender* sender_ = nullptr;
  std::vector<std::string> changes_;
};

TEST_F(MessageWiring, MessagesMoveTheGameMachineThroughSceneEvents) {
  // The machine is initialized during the first frame; until then it has no state to check.
  engine_->RunFrames(1);
  ASSERT_TRUE(fsm_->isInitialized());
  EXPECT_EQ(fsm_->currentState()->stateName, "Lobby");
  const auto* method = TypeRegistry::Instance().FindMethod("CoreMessageSender", "SendCoreMessage");
  ASSERT_NE(method, nullptr);
  (*method)(*sender_, json("START_GAME_LOADING"));
  // This transition has no delay, so the new state is current as soon as the send returns.
  EXPECT_EQ(fsm_->currentState()->stateName, "InGame");
  sender_->SendCoreMessage(CoreMessage::REPLAY);  // from InGame: the Lobby state's request is not current, ignored
  sender_->SendCoreMessage(CoreMessage::RETURN_TO_LOBBY);
  EXPECT_TRUE(fsm_->inTransition());
  // The way back takes 0.5 s, so it is still running just after the send and needs these frames to
  // finish.
  engine_->RunFrames(30);
  EXPECT_EQ(fsm_->currentState()->stateName, "Lobby");
  // Entering Lobby at the start is not reported as a change, and the ignored REPLAY left no trace
  // either.
  EXPECT_EQ(changes_, (std::vector<std::string>{"InGame", "Lobby"}));
}

TEST_F(MessageWiring, TestStateBehaviourLogsItsStateAndTakesTransitionsByKey) {
  engine_->RunFrames(1);
  // Drops whatever start-up logged, so the exact comparison below sees only the key press.
  log_.Clear();
  Input::PressKey(Key::D);  // Lobby has no transition 1
  engine_->RunFrames(1);
  // The bad index is reported and the machine stays in Lobby, which the next key press confirms by
  // logging that state again.
  EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"Current State :: Lobby", "Invalid Transition Index!"}));
  log_.Clear();
  Input::PressKey(Key::A);
  engine_->RunFrames(1);
  // The order matters: the current state is logged first, then its exit, then the state being
  // entered.
  EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"Current State :: Lobby", "State Exit!!!! :: Lobby",
                                                    "-----------State Transition :: InGame------------"}));
  EXPECT_EQ(fsm_->currentState()->stateName, "InGame");
}

}  // namespace
