/*
 * Checks that an action wrapped in a Disposable runs once at most, however many copies of the
 * handle exist, and who triggers it. The tests wrap a counter with Counting, pass the handle to a
 * plain owner, a component or a CompositeDisposable, and read the counter afterwards. Dropping a
 * lone handle does not run the action, while the end of a component or a bag does so for what it
 * holds. A bag also tells Dispose, which closes it for good, from Clear, which leaves it usable.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"

namespace engine::rx {
namespace {

// AddTo is used here with a type that has no engine base class: a matching AddDisposable is
// enough, given by reference or by pointer.
struct FakeOwner {
  std::vector<Disposable> held;
  void AddDisposable(const Disposable& d) { held.push_back(d); }
  void End() {
    for (auto& d : held) d.Dispose();
  }
};

// The action keeps a reference to the counter, so the counter must be declared before whatever may
// dispose the handle at scope end.
Disposable Counting(int& count) {
  return Disposable([&count] { ++count; });
}

TEST(Disposable, DisposesOnceAcrossCopies) {
  int count = 0;
  Disposable a = Counting(count);
  Disposable b = a;
  EXPECT_FALSE(b.IsDisposed());
  b.Dispose();
  a.Dispose();
  b.Dispose();
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(a.IsDisposed());
}

TEST(Disposable, DestroyingTheHandleDoesNotDispose) {
  int count = 0;
  { Disposable d = Counting(count); }
  EXPECT_EQ(count, 0);
}

TEST(Disposable, EmptyHandleReadsDisposedAndIgnoresDispose) {
  Disposable d;
  EXPECT_TRUE(d.IsDisposed());
  d.Dispose();
}

TEST(Disposable, DisposeFromInsideItsOwnActionRunsOnce) {
  int count = 0;
  Disposable d;
  d = Disposable([&] {
    ++count;
    // The nested call has to find the handle already marked as disposed, otherwise the action
    // would call itself without end.
    d.Dispose();
  });
  d.Dispose();
  EXPECT_EQ(count, 1);
}

TEST(Disposable, AddToHandsItToTheOwner) {
  int count = 0;
  FakeOwner owner;
  Counting(count).AddTo(owner);
  Counting(count).AddTo(&owner);
  ASSERT_EQ(owner.held.size(), 2u);
  owner.End();
  EXPECT_EQ(count, 2);
}

TEST(Disposable, AddToComponentEndsWithTheComponent) {
  struct Probe : Component {};
  int count = 0;
  {
    Probe probe;
    Counting(count).AddTo(probe);
    EXPECT_EQ(count, 0);
  }
  EXPECT_EQ(count, 1);
}

TEST(CompositeDisposable, DisposeEndsAllAndLaterAddsAtOnce) {
  int count = 0;
  CompositeDisposable bag;
  bag.Add(Counting(count));
  Counting(count).AddTo(bag);
  EXPECT_EQ(bag.Count(), 2u);
  bag.Dispose();
  EXPECT_EQ(count, 2);
  EXPECT_EQ(bag.Count(), 0u);
  bag.Add(Counting(count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(bag.Count(), 0u);
}

TEST(CompositeDisposable, ClearEndsAllButStaysOpen) {
  int count = 0;
  CompositeDisposable bag;
  bag.Add(Counting(count));
  bag.Clear();
  EXPECT_EQ(count, 1);
  bag.Add(Counting(count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(bag.Count(), 1u);
  EXPECT_FALSE(bag.IsDisposed());
}

TEST(CompositeDisposable, DestroyingTheBagDisposesItsContents) {
  int count = 0;
  {
    CompositeDisposable bag;
    bag.Add(Counting(count));
  }
  EXPECT_EQ(count, 1);
}

TEST(CompositeDisposable, AnItemThatAddsWhileBeingDisposedIsEndedToo) {
  int count = 0;
  CompositeDisposable bag;
  // The new item arrives while the bag is in the middle of Dispose. It must be ended too, not left
  // in a bag that nobody will dispose again.
  bag.Add(Disposable([&] { bag.Add(Counting(count)); }));
  bag.Dispose();
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace engine::rx
