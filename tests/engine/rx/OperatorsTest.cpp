/*
 * Pins down how the stream operators behave: which values they let through, when they complete and
 * whether they leave their source. A test hangs an operator chain on a Subject or
 * ReactiveProperty, subscribes, then pushes values by hand. Delivery is synchronous, so the
 * expectations can directly follow the pushes. Several tests drop the Disposable that subscribing
 * returns and still receive values, so dropping it does not end a subscription; only Dispose or
 * the operator itself does.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"

namespace engine::rx {
namespace {

/// Records what a stream emits and whether it completed.
template <class T>
struct Recorder {
  std::vector<T> values;
  bool completed = false;
  Disposable Attach(const Observable<T>& stream) {
    // Both callbacks hold `this`, so the recorder must stay in place and outlive any further
    // emission of the stream.
    return stream.Subscribe([this](const T& v) { values.push_back(v); }, [this] { completed = true; });
  }
};

void Feed(Subject<int>& s, std::initializer_list<int> values) {
  for (int v : values) s.OnNext(v);
}

TEST(Operators, FilteringAndCounting) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    Observable<int> (*apply)(const Observable<int>&);
    std::vector<int> expected;
  };
  // Expected results for the input 1, 2, 2, 3, 4. The repeated 2 shows that Skip and Take count
  // emissions, not distinct values: Take(3) gives 1, 2, 2.
  const std::vector<Case> cases = {
      {"Where", [](const Observable<int>& o) { return o.Where([](int v) { return v % 2 == 0; }); }, {2, 2, 4}},
      {"Skip", [](const Observable<int>& o) { return o.Skip(2); }, {2, 3, 4}},
      {"Take", [](const Observable<int>& o) { return o.Take(3); }, {1, 2, 2}},
      {"DistinctUntilChanged", [](const Observable<int>& o) { return o.DistinctUntilChanged(); }, {1, 2, 3, 4}},
      {"Select", [](const Observable<int>& o) { return o.Select([](int v) { return v * 10; }); }, {10, 20, 20, 30, 40}},
  };
  for (const auto& c : cases) {
    // A fresh source and recorder per case, so neither observers nor values carry over to the next
    // operator.
    Subject<int> subject;
    Recorder<int> rec;
    rec.Attach(c.apply(subject.AsObservable()));
    Feed(subject, {1, 2, 2, 3, 4});
    EXPECT_EQ(rec.values, c.expected) << c.name;
  }
}

TEST(Operators, SelectDeducesTheResultType) {
  Subject<int> subject;
  Recorder<std::string> rec;
  // The recorder takes an Observable of strings, so this line also checks at compile time that
  // Select took its type from the lambda's return value.
  rec.Attach(subject.AsObservable().Select([](int v) { return std::string(v, 'x'); }));
  subject.OnNext(3);
  EXPECT_EQ(rec.values, (std::vector<std::string>{"xxx"}));
}

TEST(Operators, CompletionPassesThroughStatelessOperators) {
  Subject<int> subject;
  Recorder<int> rec;
  // No value is ever sent, so Skip(1) is still waiting for one to drop when the completion arrives
  // and has to forward it anyway.
  rec.Attach(subject.AsObservable().Where([](int) { return true; }).Select([](int v) { return v; }).Skip(1));
  subject.OnCompleted();
  EXPECT_TRUE(rec.completed);
}

TEST(Operators, PairwiseGivesPreviousAndCurrentFromTheSecondValue) {
  ReactiveProperty<std::string> state("Normal");
  std::vector<std::pair<std::string, std::string>> pairs;
  // The property hands over "Normal" while subscribing. Pairwise keeps it as the previous value
  // and has no pair to send yet.
  state.AsObservable().Pairwise().Subscribe([&](const auto& p) { pairs.push_back(p); });
  EXPECT_TRUE(pairs.empty());
  state = "Fever";
  state = "Normal";
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(pairs, (std::vector<P>{{"Normal", "Fever"}, {"Fever", "Normal"}}));
}

TEST(Operators, EverySubscriberGetsItsOwnPairing) {
  Subject<int> subject;
  // One Observable, subscribed to twice. The remembered previous value must belong to the
  // subscription, not to this object: `late` joins after 1, so its first pair is (2, 3). Shared
  // state would have given it (1, 2).
  auto pairs = subject.AsObservable().Pairwise();
  Recorder<std::pair<int, int>> early, late;
  early.Attach(pairs);
  subject.OnNext(1);
  late.Attach(pairs);
  subject.OnNext(2);
  subject.OnNext(3);
  using P = std::pair<int, int>;
  EXPECT_EQ(early.values, (std::vector<P>{{1, 2}, {2, 3}}));
  EXPECT_EQ(late.values, (std::vector<P>{{2, 3}}));
}

TEST(Operators, TakeCompletesAndLeavesTheSource) {
  Subject<int> subject;
  Recorder<int> rec;
  rec.Attach(subject.AsObservable().Take(2));
  // Completion comes with the second value, 6, so 7 finds no observer left.
  Feed(subject, {5, 6, 7});
  EXPECT_EQ(rec.values, (std::vector<int>{5, 6}));
  EXPECT_TRUE(rec.completed);
  EXPECT_FALSE(subject.HasObservers());
}

TEST(Operators, TakeZeroCompletesAtOnceWithoutSubscribing) {
  Subject<int> subject;
  Recorder<int> rec;
  // The subject never emits here, so the completion can only come from within the subscribe call.
  rec.Attach(subject.AsObservable().Take(0));
  EXPECT_TRUE(rec.completed);
  EXPECT_FALSE(subject.HasObservers());
}

TEST(Operators, FirstOfAPropertyTakesTheHandedOverValueAndLeaves) {
  ReactiveProperty<int> property(7);
  Recorder<int> rec;
  // The 7 arrives while the subscribe call is still running, so First has to finish and let go of
  // the property even that early. The later 8 then reaches nobody.
  rec.Attach(property.AsObservable().First());
  property = 8;
  EXPECT_EQ(rec.values, (std::vector<int>{7}));
  EXPECT_TRUE(rec.completed);
  EXPECT_FALSE(property.HasObservers());
}

TEST(Operators, FirstOfARequestAnswer) {
  // The pattern of a request answered later: subscribe to the answer first, take its first occurrence.
  Subject<int> answers;
  Recorder<int> rec;
  // The order matters: Where drops the 0 before First counts, so 3 is taken. With First in front,
  // the 0 would use up the single value and nothing would be recorded.
  rec.Attach(answers.AsObservable().Where([](int v) { return v > 0; }).First());
  Feed(answers, {0, 3, 4});
  EXPECT_EQ(rec.values, (std::vector<int>{3}));
  EXPECT_FALSE(answers.HasObservers());
}

TEST(Operators, DisposingTakeBeforeItEndsSendsNoCompletion) {
  Subject<int> subject;
  Recorder<int> rec;
  Disposable d = rec.Attach(subject.AsObservable().Take(3));
  subject.OnNext(1);
  // One of three values has passed. Disposing ends the stream from the subscriber's side, which is
  // not reported as a completion.
  d.Dispose();
  subject.OnNext(2);
  EXPECT_EQ(rec.values, (std::vector<int>{1}));
  EXPECT_FALSE(rec.completed);
  EXPECT_FALSE(subject.HasObservers());
}

TEST(Operators, DisposingAChainLeavesTheSource) {
  Subject<int> subject;
  Recorder<std::pair<int, int>> rec;
  // Skip(0) lets everything through. The point is the depth of the chain: disposing the outermost
  // subscription must travel through four operators to the subject.
  Disposable d =
      rec.Attach(subject.AsObservable().Where([](int) { return true; }).DistinctUntilChanged().Skip(0).Pairwise());
  EXPECT_TRUE(subject.HasObservers());
  d.Dispose();
  EXPECT_FALSE(subject.HasObservers());
}

TEST(Operators, AsUnitReportsThatSomethingHappened) {
  Subject<int> subject;
  int count = 0;
  subject.AsObservable().AsUnit().Subscribe([&](Unit) { ++count; });
  Feed(subject, {1, 2});
  EXPECT_EQ(count, 2);
}

TEST(Operators, MergeInterleavesAndCompletesWhenAllHave) {
  Subject<int> a, b, c;
  Recorder<int> rec;
  // Values come out in order of arrival, not in order of the arguments: 1 from a, 3 from c, then 2
  // from b. Completion waits for the last open source, so c can still add 4.
  Disposable d = rec.Attach(Merge(a.AsObservable(), b.AsObservable(), c.AsObservable()));
  a.OnNext(1);
  c.OnNext(3);
  b.OnNext(2);
  a.OnCompleted();
  b.OnCompleted();
  EXPECT_FALSE(rec.completed);
  c.OnNext(4);
  c.OnCompleted();
  EXPECT_EQ(rec.values, (std::vector<int>{1, 3, 2, 4}));
  EXPECT_TRUE(rec.completed);
}

TEST(Operators, MergeDisposeLeavesEverySource) {
  Subject<int> a, b;
  Disposable d = Merge(a.AsObservable(), b.AsObservable()).Subscribe([](int) {});
  d.Dispose();
  EXPECT_FALSE(a.HasObservers());
  EXPECT_FALSE(b.HasObservers());
}

TEST(Operators, CombineLatestWaitsForBothThenUsesTheLatest) {
  ReactiveProperty<int> count(0);
  Subject<int> round;
  Recorder<std::string> rec;
  // The count hands over 0 at once and then becomes 1, but nothing is sent until round has a
  // value. The 0 is overwritten by then, so the first result is "1/5". After that a change on
  // either side sends a result.
  rec.Attach(CombineLatest(count.AsObservable(), round.AsObservable(),
                           [](int c, int r) { return std::to_string(c) + "/" + std::to_string(r); }));
  count = 1;
  EXPECT_TRUE(rec.values.empty());
  round.OnNext(5);
  count = 2;
  round.OnNext(6);
  EXPECT_EQ(rec.values, (std::vector<std::string>{"1/5", "2/5", "2/6"}));
}

TEST(Operators, CombineLatestDisposeLeavesBothSources) {
  Subject<int> a, b;
  Disposable d =
      CombineLatest(a.AsObservable(), b.AsObservable(), [](int x, int y) { return x + y; }).Subscribe([](int) {});
  d.Dispose();
  EXPECT_FALSE(a.HasObservers());
  EXPECT_FALSE(b.HasObservers());
}

TEST(Operators, DefaultObservableNeverEmits) {
  Observable<int> never;
  Recorder<int> rec;
  // With no source behind it, subscribing yields a Disposable that is already disposed, and no
  // completion is sent.
  Disposable d = rec.Attach(never);
  EXPECT_TRUE(rec.values.empty());
  EXPECT_FALSE(rec.completed);
  EXPECT_TRUE(d.IsDisposed());
}

}  // namespace
}  // namespace engine::rx
