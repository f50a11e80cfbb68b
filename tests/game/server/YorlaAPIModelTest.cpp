/*
 * Checks how the account model spreads an account over its observable properties. SetUser takes a
 * whole account and fills the properties from it, SetUserState replaces one record inside the
 * account already held, and InitializeAPIData returns to the defaults. Subscribing reports the
 * current value at once, so the expected counts include that first call.
 */
#include <gtest/gtest.h>

#include "game/server/YorlaAPIModel.h"

using namespace YorlaAPI;

namespace {
// Builds new objects on each call, so a second SetUser with its result hands over different
// pointers.
std::shared_ptr<User> MakeUser() {
  auto u = std::make_shared<User>();
  u->id = 7;
  u->username = "mina";
  u->user_state = std::make_shared<UserState>();
  u->user_state->heart = 3;
  u->user_state->pearl = 40;
  u->user_tier = std::make_shared<UserTier>();
  u->user_tier->tier = 12;
  return u;
}

// Notes the names of properties in the order they report. The handlers capture this, so a recorder
// must stay where it is while it watches.
struct Recorder {
  std::vector<std::string> order;
  std::vector<engine::rx::Disposable> subs;
  template <class P>
  void Watch(const char* name, P& prop) {
    bool first = true;
    // The flag is captured by value and the lambda is mutable, so each subscription skips its own
    // first call.
    subs.push_back(prop->Subscribe([this, name, first](const auto&) mutable {
      if (first) {
        first = false;  // the hand-over of the current value
        return;
      }
      order.push_back(name);
    }));
  }
};
}  // namespace

TEST(YorlaAPIModel, SetUserReportsInDeclaredOrderAndKeepsRecordsShared) {
  YorlaAPIModel m;
  Recorder r;
  r.Watch("user", m.user);
  r.Watch("userName", m.userName);
  r.Watch("heart", m.heart);
  r.Watch("pearl", m.pearl);
  r.Watch("userState", m.userState);
  r.Watch("userTier", m.userTier);
  // The proxy reads the account inside a userState subscriber: it must already hold the new state.
  std::shared_ptr<UserState> seenInside;
  auto sub = m.userState->Subscribe([&](const std::shared_ptr<UserState>&) {
    if (m.user->Value()) seenInside = m.user->Value()->user_state;
  });
  auto u = MakeUser();
  m.SetUser(u);
  EXPECT_EQ(r.order, (std::vector<std::string>{"user", "userName", "heart", "pearl", "userState", "userTier"}));
  EXPECT_EQ(m.userState->Value(), u->user_state);
  EXPECT_EQ(seenInside, u->user_state);

  auto s2 = std::make_shared<UserState>(*u->user_state);
  s2->heart = 2;
  m.SetUserState(s2);
  EXPECT_EQ(m.user->Value()->user_state, s2);
  EXPECT_EQ(m.heart->Value(), 2);
}

TEST(YorlaAPIModel, SameRecordReportsOnceButChangedFieldsStillReport) {
  YorlaAPIModel m;
  m.SetUser(MakeUser());
  auto s = m.userState->Value();
  int stateReports = 0, heartReports = 0;
  auto a = m.userState->Subscribe([&](const auto&) { ++stateReports; });
  auto b = m.heart->Subscribe([&](int) { ++heartReports; });
  s->heart = 4;  // changed in place, handed over again
  // The state is compared by pointer, so the same object is no change, while heart is compared by
  // value and goes from 3 to 4.
  m.SetUserState(s);
  EXPECT_EQ(stateReports, 1);  // only the hand-over at subscription: same object
  EXPECT_EQ(heartReports, 2);  // hand-over plus the changed field
}

TEST(YorlaAPIModel, InitializeGivesDefaultsAndDropsOldSubscribers) {
  YorlaAPIModel m;
  m.SetUser(MakeUser());
  int oldReports = 0;
  auto a = m.heart->Subscribe([&](int) { ++oldReports; });
  m.InitializeAPIData();
  EXPECT_EQ(m.heart->Value(), 0);
  EXPECT_EQ(m.user->Value(), nullptr);
  EXPECT_EQ(m.heartFreeUntil->Value(), "");
  m.SetUser(MakeUser());
  // The one report is the 3 heard at subscription; neither the reset to 0 nor the second account
  // reaches this handler.
  EXPECT_EQ(oldReports, 1);
}

TEST(YorlaAPIModel, SettersNeedAnAccount) {
  YorlaAPIModel m;
  // The records live inside the account, so SetUser has to come before these setters.
  EXPECT_THROW(m.SetUserTier(std::make_shared<UserTier>()), std::out_of_range);
  EXPECT_THROW(m.SetUserName("x"), std::out_of_range);
}
