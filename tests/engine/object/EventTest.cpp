// The engine's Event<> and the reactive Subject share one delivery rule: the same scenario gives the same calls on
// both. Then what only Event<> has: owners, Count, Clear, and a handler that throws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/object/Event.h"
#include "engine/rx/Subject.h"

using namespace engine;

namespace {

using Calls = std::vector<std::string>;

/// One way of delivering ints to handlers 0, 1, 2, ... (a handler is known by the number Add gave it).
class Channel {
 public:
  // The test deletes the channels through a pointer to this base, so the destructor must be
  // virtual.
  virtual ~Channel() = default;
  virtual int Add(std::function<void(int)> fn) = 0;
  virtual void Remove(int handler) = 0;
  virtual void Send(int value) = 0;
};

// Event<> removes by owner, and for each call only the first handler of that owner. Giving every
// handler an owner of its own makes Remove(number) hit exactly one.
class EventChannel : public Channel {
 public:
  int Add(std::function<void(int)> fn) override {
    // Only the address of the slot matters, its value is not used. Slots are not reused after a
    // Remove, so one channel can take at most 16 handlers over its whole life.
    event_.Add(&owners_[static_cast<size_t>(next_)], std::move(fn));
    return next_++;
  }
  void Remove(int handler) override { event_.Remove(&owners_[static_cast<size_t>(handler)]); }
  void Send(int value) override { event_.Invoke(value); }

 private:
  Event<int> event_;
  int owners_[16] = {};
  int next_ = 0;
};

class SubjectChannel : public Channel {
 public:
  int Add(std::function<void(int)> fn) override {
    // The place in the vector is the handler's number. Disposed subscriptions stay in the vector,
    // so the numbers given to later handlers do not shift.
    subscriptions_.push_back(subject_.Subscribe(std::move(fn)));
    return static_cast<int>(subscriptions_.size()) - 1;
  }
  void Remove(int handler) override { subscriptions_[static_cast<size_t>(handler)].Dispose(); }
  void Send(int value) override { subject_.OnNext(value); }

 private:
  rx::Subject<int> subject_;
  std::vector<rx::Disposable> subscriptions_;
};

// One script and the calls it must produce. It is played once on each kind of channel, so it may
// use only the channel and the list it is handed.
struct Scenario {
  const char* name;
  std::function<void(Channel&, Calls&)> play;
  Calls expected;
};
// GoogleTest finds this overload by argument type and shows a failing scenario by its name instead
// of its raw bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

/// A handler that records "<who><value>", then does `then` with the value.
std::function<void(int)> Say(Calls& calls, const char* who, std::function<void(int)> then = nullptr) {
  return [&calls, who, then](int v) {
    // Recording comes before the follow-up action. In a nested delivery the outer call is
    // therefore listed first, "a1" ahead of "a2".
    calls.push_back(std::string(who) + std::to_string(v));
    if (then) then(v);
  };
}

class SharedDeliveryRule : public ::testing::TestWithParam<Scenario> {};

TEST_P(SharedDeliveryRule, EventAndSubjectDeliverAlike) {
  const Scenario& s = GetParam();
  // Each pass gets a new channel and an empty list, so handlers left over from the first kind
  // cannot affect the second.
  for (bool useEvent : {true, false}) {
    std::unique_ptr<Channel> channel;
    if (useEvent)
      channel = std::make_unique<EventChannel>();
    else
      channel = std::make_unique<SubjectChannel>();
    Calls calls;
    s.play(*channel, calls);
    EXPECT_EQ(calls, s.expected) << (useEvent ? "Event<>" : "rx::Subject");
  }
}

// The last argument makes the scenario's name part of the test's name. Names must therefore be
// unique and hold only letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Delivery, SharedDeliveryRule,
    ::testing::Values(Scenario{"InTheOrderAdded",
                               [](Channel& c, Calls& calls) {
                                 c.Add(Say(calls, "a"));
                                 c.Add(Say(calls, "b"));
                                 c.Add(Say(calls, "c"));
                                 c.Send(1);
                               },
                               {"a1", "b1", "c1"}},
                      Scenario{"AddedDuringADeliveryFirstHearsTheNextOne",
                               [](Channel& c, Calls& calls) {
                                 c.Add(Say(calls, "a", [&c, &calls](int v) {
                                   // Without the check on the value, the second Send would add
                                   // another "late" handler. Value 1 reaches only a and b; value 2
                                   // reaches the new handler too, after b because it was added
                                   // last.
                                   if (v == 1) c.Add(Say(calls, "late"));
                                 }));
                                 c.Add(Say(calls, "b"));
                                 c.Send(1);
                                 c.Send(2);
                               },
                               {"a1", "b1", "a2", "b2", "late2"}},
                      Scenario{"RemovedBeforeItsTurnMissesTheDelivery",
                               [](Channel& c, Calls& calls) {
                                 c.Add(Say(calls, "a", [&c](int v) {
                                   // Handler 1 is b. It is removed while a is still running, so b
                                   // is skipped although it was registered when the delivery
                                   // began.
                                   if (v == 1) c.Remove(1);
                                 }));
                                 c.Add(Say(calls, "b"));
                                 c.Add(Say(calls, "c"));
                                 c.Send(1);
                                 c.Send(2);
                               },
                               {"a1", "c1", "a2", "c2"}},
                      Scenario{"RemovingItselfHearsNothingMore",
                               [](Channel& c, Calls& calls) {
                                 // The handler removes itself in the middle of its own call. The
                                 // delivery must still go on to b, and the second Send finds b
                                 // alone.
                                 c.Add(Say(calls, "a", [&c](int) { c.Remove(0); }));
                                 c.Add(Say(calls, "b"));
                                 c.Send(1);
                                 c.Send(2);
                               },
                               {"a1", "b1", "b2"}},
                      Scenario{"ANestedDeliveryCompletesBeforeTheOuterGoesOn",
                               [](Channel& c, Calls& calls) {
                                 c.Add(Say(calls, "a", [&c](int v) {
                                   // Only value 1 sends again, otherwise the nested Send would
                                   // call this handler without end.
                                   if (v == 1) c.Send(2);
                                 }));
                                 c.Add(Say(calls, "b"));
                                 c.Send(1);
                               },
                               {"a1", "a2", "b2", "b1"}},
                      Scenario{"AddedThenNestedHearsTheNestedDeliveryOnly",
                               [](Channel& c, Calls& calls) {
                                 c.Add(Say(calls, "a", [&c, &calls](int v) {
                                   if (v != 1) return;
                                   // The new handler hears 2 but not 1: it joined before the
                                   // nested delivery began and after the outer one did.
                                   c.Add(Say(calls, "late"));
                                   c.Send(2);  // a later delivery: it already includes the handler added just now
                                 }));
                                 c.Add(Say(calls, "b"));
                                 c.Send(1);
                               },
                               {"a1", "a2", "b2", "late2", "b1"}},
                      Scenario{"RemovedInANestedDeliveryMissesTheRestOfTheOuterOne",
                               [](Channel& c, Calls& calls) {
                                 c.Add(Say(calls, "a", [&c](int v) {
                                   if (v == 1) c.Send(2);
                                 }));
                                 c.Add(Say(calls, "b", [&c](int v) {
                                   // The removal happens inside the nested delivery of 2, just
                                   // before c's turn. The outer delivery of 1 is still waiting at
                                   // a, and when it resumes it must skip c as well, so c appears
                                   // nowhere.
                                   if (v == 2) c.Remove(2);
                                 }));
                                 c.Add(Say(calls, "c"));
                                 c.Send(1);
                               },
                               {"a1", "a2", "b2", "b1"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Event, OwnersCountAndClear) {
  Event<> e;
  int a = 0, b = 0, calls = 0;
  // The amounts are different powers of ten, so the sum tells which handlers ran: 10 + 100 + 1000
  // = 1110 means that only a's first one was missing.
  e.Add(&a, [&] { ++calls; });
  e.Add(&a, [&] { calls += 10; });
  e.Add(&b, [&] { calls += 100; });
  // A handler without an owner counts and runs like the others. Removing by &a or &b leaves it in
  // place, and here it goes with Clear.
  e.Add(nullptr, [&] { calls += 1000; });
  EXPECT_EQ(e.Count(), 4u);
  e.Remove(&a);  // the first of a's two handlers only
  e.Invoke();
  EXPECT_EQ(calls, 1110);
  e.Remove(&b);
  e.Remove(&b);  // nothing left of b: no effect
  EXPECT_EQ(e.Count(), 2u);
  e.Clear();
  EXPECT_FALSE(e.HasHandlers());
  e.Invoke();
  EXPECT_EQ(calls, 1110);
}

TEST(Event, ClearDuringADeliverySkipsTheHandlersStillToRun) {
  Event<> e;
  Calls calls;
  e.Add(nullptr, [&] {
    calls.push_back("a");
    // Clear runs while the list is being delivered. The handler b is still waiting and must not
    // run, and the second Invoke must find nothing, so "a" is recorded once.
    e.Clear();
  });
  e.Add(nullptr, [&] { calls.push_back("b"); });
  e.Invoke();
  e.Invoke();
  EXPECT_EQ(calls, Calls{"a"});
  EXPECT_EQ(e.Count(), 0u);
}

TEST(Event, AThrowingHandlerEndsTheDeliveryAndLeavesTheEventUsable) {
  Event<int> e;
  Calls calls;
  int self = 0;
  e.Add(&self, [&](int v) {
    calls.push_back("a" + std::to_string(v));
    // The handler removes itself before it throws. The exception reaches the caller of Invoke and
    // b misses value 1. Had the removal been lost, "a2" would show up in the second delivery.
    e.Remove(&self);
    if (v == 1) throw std::runtime_error("boom");
  });
  e.Add(nullptr, [&](int v) { calls.push_back("b" + std::to_string(v)); });
  EXPECT_THROW(e.Invoke(1), std::runtime_error);
  EXPECT_EQ(e.Count(), 1u) << "the removal made before the throw holds";
  e.Invoke(2);
  EXPECT_EQ(calls, (Calls{"a1", "b2"}));
}

}  // namespace
