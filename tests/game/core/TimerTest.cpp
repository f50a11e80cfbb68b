#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/object/Scene.h"
#include "engine/time/WallClock.h"
#include "game/core/KoreaTime.h"
#include "game/core/Timer.h"
#include "game/rules/TimeText.h"
#include "support/EngineFixture.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

WallClock::TimePoint Utc(const char* text) {
  auto t = YorlaAPI::ParseTimeText(text);
  return WallClock::TimePoint{t->time_since_epoch()};
}

TEST(KoreaTime, IsUtcPlusNineHours) {
  struct Case {
    const char* utc;
    const char* korea;
  };
  for (const Case& c :
       {Case{"2024-05-01T03:00:00", "2024-05-01T12:00:00"}, Case{"2024-12-31T20:30:15", "2025-01-01T05:30:15"},
        Case{"2024-02-28T15:00:00", "2024-02-29T00:00:00"}}) {
    WallClock::Set(Utc(c.utc));
    EXPECT_EQ(YorlaAPI::FormatTimeText(KoreaTime::Now()), c.korea) << c.utc;
  }
  WallClock::Set(Utc("2024-05-01T03:00:00") + 999ms);  // cut to the second, never rounded up
  EXPECT_EQ(YorlaAPI::FormatTimeText(KoreaTime::Now()), "2024-05-01T12:00:00");
  WallClock::Reset();
}

TEST(KoreaTime, HttpDatesAreReadInTheirOneFormOnly) {
  struct Case {
    const char* text;
    const char* utc;  // empty: not a date
  };
  for (const Case& c :
       {Case{"Wed, 01 May 2024 03:00:00 GMT", "2024-05-01T03:00:00"},
        Case{"Thu, 29 Feb 2024 23:59:59 GMT\r\n", "2024-02-29T23:59:59"}, Case{"Wed, 01 May 2024 03:00:00 UTC", ""},
        Case{"Wed, 31 Apr 2024 03:00:00 GMT", ""}, Case{"Wed, 01 Foo 2024 03:00:00 GMT", ""},
        Case{"Wed, 01 May 2024 24:00:00 GMT", ""}, Case{"Wednesday, 01-May-24 03:00:00 GMT", ""}, Case{"", ""}}) {
    const auto t = ParseHttpDate(c.text);
    EXPECT_EQ(t ? YorlaAPI::FormatTimeText(YorlaAPI::DateTime{t->time_since_epoch()}) : "", c.utc) << c.text;
  }
}

// The server's clock, once heard, is the game's: a fast or slow device changes nothing the server judges.
TEST_F(EngineTest, KoreaTimeFollowsTheServersClockOnceHeard) {
  WallClock::Set(Utc("2024-05-01T03:15:00"));  // 15 minutes fast
  KoreaTime::NoteServerClock(std::chrono::floor<std::chrono::seconds>(Utc("2024-05-01T03:00:00")));
  // A second behind the server's answer, never ahead of its clock.
  EXPECT_EQ(YorlaAPI::FormatTimeText(KoreaTime::Now()), "2024-05-01T11:59:59");
  EXPECT_EQ(KoreaTime::ServerAhead(), -15min - 1s);
  EXPECT_TRUE(log_.Contains(
      "Server time :: the device's clock is 900 s ahead of the server's; the game keeps the server's time"));
  WallClock::Set(Utc("2024-05-01T03:15:30"));
  EXPECT_EQ(YorlaAPI::FormatTimeText(KoreaTime::Now()), "2024-05-01T12:00:29") << "and runs on";
  // A second or two is the answer's own delay, not a clock to follow.
  KoreaTime::NoteServerClock(std::chrono::floor<std::chrono::seconds>(Utc("2024-05-01T03:00:32")));
  EXPECT_EQ(KoreaTime::ServerAhead(), -15min - 1s);
  WallClock::Reset();
}

/// A frozen wall clock that the test moves, and a container component whose node the test can switch off.
class TimerTicks : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WallClock::Set(Utc("2024-05-01T03:00:00"));
    node_ = engine_->scenes().CreateScene("S")->CreateRoot("Hearts");
    container_ = node_->AddComponent<Component>();
    timer_.OnElapsed().Subscribe([this] { ++ends_; }).AddTo(container_);
  }
  void TearDown() override {
    WallClock::Reset();
    EngineTest::TearDown();
  }
  /// Moves the wall clock and runs one frame.
  void Pass(std::chrono::seconds s) {
    WallClock::Advance(static_cast<double>(s.count()));
    engine_->RunFrames(1);
  }

  Node* node_ = nullptr;
  Component* container_ = nullptr;
  Timer timer_;
  int ends_ = 0;
};

TEST_F(TimerTicks, CountdownEndsOnceInTheFirstTickAtOrAfterTheEnd) {
  EXPECT_TRUE(timer_.isElapsed());
  ASSERT_EQ(timer_.StartTimer(*container_, 900s), &timer_);
  EXPECT_FALSE(timer_.isElapsed());
  EXPECT_EQ(timer_.timeLeft(), 900s);
  Pass(899s);
  EXPECT_EQ(ends_, 0);
  EXPECT_EQ(timer_.timeLeft(), 1s);
  Pass(1s);
  EXPECT_EQ(ends_, 1);
  EXPECT_TRUE(timer_.isElapsed());
  Pass(60s);
  engine_->RunFrames(10);
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(timer_.timeLeft(), -60s);
}

TEST_F(TimerTicks, EndsAtTheExactInstantForLengthsAndStartsOffTheWholeSecond) {
  struct Case {
    std::chrono::milliseconds startOffset, length, stillRunningAt, endedAt;
  };
  // Elapsed times measured from the start; the clock moves by exactly those amounts.
  for (const Case& c : {Case{600ms, 1000ms, 999ms, 1000ms},  // started mid-second: not at the next whole second
                        Case{0ms, 1500ms, 1499ms, 1500ms},   // a length that is no whole number of seconds
                        Case{250ms, 900000ms, 899999ms, 900000ms}}) {
    WallClock::Set(Utc("2024-05-01T03:00:00") + c.startOffset);
    const int before = ends_;
    ASSERT_NE(timer_.StartTimer(*container_, c.length, true), nullptr);
    WallClock::Advance(c.stillRunningAt.count() / 1000.0);
    engine_->RunFrames(1);
    EXPECT_EQ(ends_, before) << "length " << c.length.count() << " ms ended early";
    EXPECT_EQ(timer_.timeLeft(), 1s) << "the last fraction of a second still reads 1 s";
    WallClock::Advance((c.endedAt - c.stillRunningAt).count() / 1000.0);
    engine_->RunFrames(1);
    EXPECT_EQ(ends_, before + 1) << "length " << c.length.count() << " ms";
  }
}

TEST_F(TimerTicks, StartWhileCountingIsRefusedUnlessOverriding) {
  timer_.StartTimer(*container_, 100s);
  const auto end = timer_.destinationTime();
  Pass(30s);
  EXPECT_EQ(timer_.StartTimer(*container_, 10s), nullptr);
  EXPECT_EQ(timer_.destinationTime(), end);

  ASSERT_EQ(timer_.StartTimer(*container_, 200s, true), &timer_);  // the end moves; two ticks now test it
  EXPECT_EQ(timer_.destinationTime(), KoreaTime::Now() + 200s);
  Pass(70s);  // the first end passes
  EXPECT_EQ(ends_, 0);
  Pass(130s);
  engine_->RunFrames(5);
  EXPECT_EQ(ends_, 1);
  // Idle again: a plain start is accepted and reports its own end once.
  ASSERT_NE(timer_.StartTimer(*container_, 5s), nullptr);
  Pass(5s);
  engine_->RunFrames(5);
  EXPECT_EQ(ends_, 2);
}

TEST_F(TimerTicks, EndPointInThePastEndsAtTheNextTick) {
  ASSERT_NE(timer_.StartTimer(*container_, KoreaTime::Now() - 5s), nullptr);
  EXPECT_EQ(timer_.timeLeft(), -5s);
  EXPECT_EQ(ends_, 0);
  engine_->RunFrames(1);
  EXPECT_EQ(ends_, 1);
  engine_->RunFrames(3);
  EXPECT_EQ(ends_, 1);
}

TEST_F(TimerTicks, EndIsReportedOnlyWhenTheContainerTicksAgain) {
  timer_.StartTimer(*container_, 10s);
  node_->SetActive(false);
  Pass(20s);
  engine_->RunFrames(5);
  EXPECT_EQ(ends_, 0);
  EXPECT_FALSE(timer_.isElapsed());
  node_->SetActive(true);
  engine_->RunFrames(1);
  EXPECT_EQ(ends_, 1);
}

TEST_F(TimerTicks, DestroyedContainerLeavesTheCountdownRunning) {
  Node* other = node_->scene()->CreateRoot("Popup");
  timer_.StartTimer(*other->AddComponent<Component>(), 10s);
  engine_->scenes().Destroy(other);
  engine_->RunFrames(1);  // gone at the end of this frame
  Pass(20s);
  engine_->RunFrames(3);
  EXPECT_EQ(ends_, 0);
  EXPECT_FALSE(timer_.isElapsed());
  EXPECT_EQ(timer_.StartTimer(*container_, 10s), nullptr);
  EXPECT_NE(timer_.StartTimer(*container_, 10s, true), nullptr);
}

}  // namespace
