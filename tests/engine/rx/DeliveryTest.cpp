// The delivery rule of Subject and ReactiveProperty: order, subscriptions and disposals during an emission, nested
// emissions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"

namespace engine::rx {
namespace {

using Log = std::vector<std::string>;

// Joins an observer's name and the value it got into one token, so Entry("a", 1) gives "a1" and a
// whole delivery order can be compared as a single vector.
std::string Entry(const char* who, int v) { return std::string(who) + std::to_string(v); }

TEST(SubjectDelivery, ObserversAreCalledInSubscriptionOrder) {
  Subject<int> subject;
  Log log;
  for (const char* name : {"a", "b", "c"}) subject.Subscribe([&log, name](int v) { log.push_back(Entry(name, v)); });
  subject.OnNext(1);
  EXPECT_EQ(log, (Log{"a1", "b1", "c1"}));
}

TEST(SubjectDelivery, ObserverAddedDuringAnEmissionFirstGetsTheNextValue) {
  Subject<int> subject;
  Log log;
  bool added = false;
  subject.Subscribe([&](int v) {
    log.push_back(Entry("a", v));
    // The flag is set before the inner Subscribe, so one late observer is added in total. Without
    // it the second emission would subscribe another one.
    if (added) return;
    added = true;
    subject.Subscribe([&](int w) { log.push_back(Entry("late", w)); });
  });
  subject.Subscribe([&](int v) { log.push_back(Entry("b", v)); });
  subject.OnNext(1);
  subject.OnNext(2);
  // "late" has no entry for 1 although it was subscribed while 1 was being delivered: an emission
  // goes to the observers that were there when it began.
  EXPECT_EQ(log, (Log{"a1", "b1", "a2", "b2", "late2"}));
}

TEST(SubjectDelivery, ObserverDisposedDuringAnEmissionIsNotCalledAgain) {
  Subject<int> subject;
  Log log;
  // Declared before the first observer because that lambda captures it by reference. It is filled
  // in two statements later, before any value is emitted.
  Disposable b;
  subject.Subscribe([&](int v) {
    log.push_back(Entry("a", v));
    // Observer a comes first in subscription order, so b is disposed before its turn for 1 and
    // never logs anything. The call runs again for 2, where the handle is already disposed and
    // nothing happens.
    b.Dispose();
  });
  b = subject.Subscribe([&](int v) { log.push_back(Entry("b", v)); });
  subject.Subscribe([&](int v) { log.push_back(Entry("c", v)); });
  subject.OnNext(1);
  subject.OnNext(2);
  EXPECT_EQ(log, (Log{"a1", "c1", "a2", "c2"}));
}

TEST(SubjectDelivery, NestedEmissionCompletesBeforeTheOuterGoesOn) {
  Subject<int> subject;
  Log log;
  subject.Subscribe([&](int v) {
    log.push_back(Entry("a", v));
    // The test on v ends the recursion: the nested emission of 2 passes through this observer
    // without starting a third.
    if (v == 1) subject.OnNext(2);
  });
  subject.Subscribe([&](int v) { log.push_back(Entry("b", v)); });
  subject.OnNext(1);
  // The outer emission of 1 stops after a, the nested one delivers 2 to a and b, and then b gets
  // its 1. So b sees 2 before 1: a Subject does not drop the older value, unlike a
  // ReactiveProperty.
  EXPECT_EQ(log, (Log{"a1", "a2", "b2", "b1"}));
}

TEST(SubjectDelivery, ObserverDisposedInANestedEmissionMissesTheRestOfTheOuterOne) {
  Subject<int> subject;
  Log log;
  Disposable c;
  subject.Subscribe([&](int v) {
    log.push_back(Entry("a", v));
    if (v == 1) subject.OnNext(2);
  });
  subject.Subscribe([&](int v) {
    log.push_back(Entry("b", v));
    // The nested 2 reaches b before c, so c is disposed while two emissions are still on the stack
    // and neither has got to it.
    if (v == 2) c.Dispose();
  });
  c = subject.Subscribe([&](int v) { log.push_back(Entry("c", v)); });
  subject.OnNext(1);
  // No "c2" and no "c1": the nested emission skips c right after the disposal, and the outer one
  // skips it when it resumes behind b.
  EXPECT_EQ(log, (Log{"a1", "a2", "b2", "b1"}));
}

TEST(SubjectDelivery, SelfDisposalDuringEmissionLeavesNoObserverBehind) {
  Subject<int> subject;
  int calls = 0;
  Disposable d;
  // A Subject does not call the observer during Subscribe, so d has been assigned by the time the
  // lambda disposes it.
  d = subject.Subscribe([&](int) {
    ++calls;
    d.Dispose();
  });
  subject.OnNext(1);
  subject.OnNext(2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(subject.HasObservers());
}

TEST(SubjectDelivery, CompletionReachesEveryObserverOnceAndEndsTheStream) {
  Subject<int> subject;
  Log log;
  subject.Subscribe([&](int v) { log.push_back(Entry("a", v)); }, [&] { log.push_back("a done"); });
  subject.Subscribe([&](int v) { log.push_back(Entry("b", v)); }, [&] { log.push_back("b done"); });
  subject.OnNext(1);
  // The second completion and the value 2 that follow must leave no trace in the log. An observer
  // that subscribes after the end gets its completion at once and no value.
  subject.OnCompleted();
  subject.OnCompleted();
  subject.OnNext(2);
  subject.Subscribe([&](int v) { log.push_back(Entry("late", v)); }, [&] { log.push_back("late done"); });
  EXPECT_EQ(log, (Log{"a1", "b1", "a done", "b done", "late done"}));
  EXPECT_FALSE(subject.HasObservers());
}

TEST(SubjectDelivery, SubjectDestroyedByAnObserverDuringEmission) {
  // Held by unique_ptr so that an observer can destroy the subject while its OnNext is still on
  // the stack.
  auto subject = std::make_unique<Subject<int>>();
  Log log;
  subject->Subscribe([&](int v) {
    log.push_back(Entry("a", v));
    subject.reset();
  });
  Disposable b = subject->Subscribe([&](int v) { log.push_back(Entry("b", v)); });
  subject->OnNext(1);
  EXPECT_EQ(subject, nullptr);
  // b still receives 1, so a running emission must not depend on the Subject object itself: the
  // list it walks has to outlive it.
  EXPECT_EQ(log, (Log{"a1", "b1"}));
  b.Dispose();  // after the subject is gone: nothing to do, nothing to crash
}

TEST(SubjectDelivery, UnitSubjectCanBeFiredWithoutAValue) {
  Subject<Unit> subject;
  int calls = 0;
  // With Unit as the value type, the observer may take no argument and OnNext needs none.
  subject.Subscribe([&] { ++calls; });
  subject.OnNext();
  EXPECT_EQ(calls, 1);
}

TEST(PropertyDelivery, NewSubscriberGetsTheCurrentValueThenOnlyChanges) {
  ReactiveProperty<int> property(0);
  std::vector<int> seen;
  property.Subscribe([&](int v) { seen.push_back(v); });
  // Each value is compared with the current one, not with all that came before. The repeats of 1
  // and 2 are dropped, while the last 1 is reported because it follows 3.
  for (int v : {1, 1, 2, 2, 2, 3, 1}) property.SetValue(v);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 1}));
  std::vector<int> late;
  property.Subscribe([&](int v) { late.push_back(v); });
  property = 4;
  // The late subscriber starts with 1, the value current when it subscribed. Assigning 4 is
  // delivered just as SetValue would deliver it.
  EXPECT_EQ(late, (std::vector<int>{1, 4}));
  EXPECT_EQ(property.Value(), 4);
}

// Compares by contents on purpose: if the property compared the records rather than the pointers,
// the equal copy below would count as unchanged and the test would fail.
struct Record {
  int score;
  bool operator==(const Record&) const = default;
};

TEST(PropertyDelivery, RecordsHeldBySharedPointerCompareByIdentity) {
  auto first = std::make_shared<Record>(Record{10});
  ReactiveProperty<std::shared_ptr<Record>> property(first);
  std::vector<std::shared_ptr<Record>> seen;
  property.Subscribe([&](const std::shared_ptr<Record>& r) { seen.push_back(r); });
  ASSERT_EQ(seen.size(), 1u);

  first->score = 20;  // changed in place and handed over again: the same object, nothing to report
  property.SetValue(first);
  EXPECT_EQ(seen.size(), 1u);

  auto equalCopy = std::make_shared<Record>(*first);  // equal contents, a new object: reported
  property.SetValue(equalCopy);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], equalCopy);
}

TEST(PropertyDelivery, NestedSetIsDeliveredFirstAndTheOlderValueIsNotSentAfterIt) {
  ReactiveProperty<int> property(0);
  Log log;
  property.Subscribe([&](int v) {
    log.push_back(Entry("a", v));
    if (v == 1) property.SetValue(2);
  });
  property.Subscribe([&](int v) { log.push_back(Entry("b", v)); });
  // Both subscriptions were handed the initial 0, which logged "a0" and "b0". They are dropped so
  // the log shows the change alone.
  log.clear();
  property.SetValue(1);
  // The nested set stores 2 and sends it to a and b. When the delivery of 1 resumes, b already has
  // the newer value, so 1 is not sent to it and no observer ends on a stale value.
  EXPECT_EQ(log, (Log{"a1", "a2", "b2"}));
  EXPECT_EQ(property.Value(), 2);
}

TEST(PropertyDelivery, ObserverDisposedDuringAChangeMissesIt) {
  ReactiveProperty<int> property(0);
  std::vector<int> seen;
  Disposable b;
  property.Subscribe([&](int v) {
    // The call with 0 at subscription must not dispose. At 1 this observer runs before b's, so b
    // keeps just the 0 it was handed when it subscribed.
    if (v == 1) b.Dispose();
  });
  b = property.Subscribe([&](int v) { seen.push_back(v); });
  property.SetValue(1);
  property.SetValue(2);
  EXPECT_EQ(seen, (std::vector<int>{0}));
}

TEST(PropertyDelivery, SubscriberThatSetsThePropertyOnHandoverHearsItsOwnChange) {
  ReactiveProperty<int> property(0);
  std::vector<int> seen;
  property.Subscribe([&](int v) {
    seen.push_back(v);
    // Runs inside Subscribe, before it has returned a handle. The subscriber must already be
    // registered at that point, or it would miss its own 5. The call with 5 sets nothing, which
    // ends the recursion.
    if (v == 0) property.SetValue(5);
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 5}));
}

TEST(PropertyDelivery, ReadOnlyViewReadsAndFollowsTheProperty) {
  // On the heap so the property can be destroyed before the view that reads from it.
  auto property = std::make_unique<ReactiveProperty<int>>(3);
  ReadOnlyReactiveProperty<int> view = property->AsReadOnly();
  std::vector<int> seen;
  view.Subscribe([&](int v) { seen.push_back(v); });
  property->SetValue(4);
  EXPECT_EQ(view.Value(), 4);
  property.reset();
  EXPECT_EQ(view.Value(), 4);  // the last value stays readable
  EXPECT_EQ(seen, (std::vector<int>{3, 4}));
}

}  // namespace
}  // namespace engine::rx
