/*
 * Pins down the answers PseudoNetworkManager gives in place of a server. The fixture stops the
 * wall clock, puts a model in the asset database and attaches a manager that reads it. A test
 * calls an operation with a callback that writes into locals, then steps the engine until the
 * answer is due, so those locals have to outlive the frames it runs. State operations are held to
 * one rule throughout: the answer carries a changed copy, and the model's own record stays as it
 * was.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/object/Scene.h"
#include "engine/time/WallClock.h"
#include "game/network/PseudoNetworkManager.h"
#include "game/rules/TimeText.h"
#include "support/EngineFixture.h"

using namespace YorlaAPI;

namespace {

// Local time of the game's texts, nine hours ahead of the UTC clock that SetUp sets. It has to
// parse, because At and SetUp dereference the parsed result without a check.
constexpr const char* kNow = "2024-05-01T12:00:00";

// Gives the time text an offset from kNow, so expectations read as durations: At(900) is 12:15:00
// on the same day and At(-60) is 11:59:00. Exact text comparison works only because the clock
// stands still.
std::string At(int secondsFromNow) {
  return FormatTimeText(*ParseTimeText(kNow) + std::chrono::seconds(secondsFromNow));
}

class Pseudo : public EngineTest {
 protected:
  // The base set-up comes first because engine_ is used for the scene below.
  void SetUp() override {
    EngineTest::SetUp();
    // The parsed time is local, so its count since the epoch is read as if it were UTC and nine
    // hours are taken off: 12:00 in the text becomes 03:00 UTC on the clock. Without the shift,
    // every expected time would be nine hours out.
    const auto utc = std::chrono::sys_seconds{ParseTimeText(kNow)->time_since_epoch()} - std::chrono::hours(9);
    engine::WallClock::Set(std::chrono::time_point_cast<std::chrono::system_clock::duration>(utc));
    model_ = engine::AssetDatabase::Instance().Create<YorlaAPIModel>("server/pseudo_model");
    auto* scene = engine_->scenes().CreateScene("Core");
    pseudo_ = scene->CreateRoot("Pseudo")->AddComponent<PseudoNetworkManager>();
    pseudo_->aPIModel = model_;
    // State and tier are filled in before the user goes into the model, so each test starts with a
    // complete signed-in user whose fields hold their defaults.
    auto u = std::make_shared<User>();
    u->user_state = std::make_shared<UserState>();
    u->user_tier = std::make_shared<UserTier>();
    model_->SetUser(u);
  }
  // The clock stays fixed until the engine has been torn down, and is then released so that later
  // tests don't inherit this time.
  void TearDown() override {
    EngineTest::TearDown();
    engine::WallClock::Reset();
  }

  /// Puts a state into the model as callers do.
  std::shared_ptr<UserState> Hold(std::function<void(UserState&)> edit) {
    // The pointer given to the model is also returned, which lets a test check both that the model
    // still holds this very object and that its content is unchanged.
    auto s = std::make_shared<UserState>();
    edit(*s);
    model_->SetUserState(s);
    return s;
  }

  YorlaAPIModel* model_ = nullptr;
  PseudoNetworkManager* pseudo_ = nullptr;
};

/// Answers of the state operations: (flag, state), and how long they took.
struct StateAnswer {
  bool called = false;
  bool success = false;
  std::shared_ptr<UserState> state;
  // The callback captures this object's address, so the StateAnswer must stay in place until the
  // answer has come or the manager is gone.
  Callback<UserState> Take() {
    return [this](bool s, std::shared_ptr<UserState> r) {
      called = true;
      success = s;
      state = std::move(r);
    };
  }
};

TEST_F(Pseudo, StateRulesAnswerACopyAndNeverTouchTheModel) {
  // One row of the rule table: before prepares the model's state, run makes the call, and check
  // looks at the answered copy. delayed tells whether the answer waits for frames or comes inside
  // the call. check runs for refusals too, since these also answer with a state.
  struct Case {
    const char* name;
    std::function<void(UserState&)> before;
    std::function<void(PseudoNetworkManager&, Callback<UserState>)> run;
    bool delayed;
    bool success;
    std::function<void(const UserState&)> check;
  };
  // These adapters give every operation the same signature so that the table can hold them. claim
  // and buy capture their argument by value, as the inner lambda outlives the call that made it.
  auto use = [](PseudoNetworkManager& p, Callback<UserState> cb) { p.UseHeart(cb); };
  auto acquire = [](PseudoNetworkManager& p, Callback<UserState> cb) { p.AcquireHeart(cb); };
  auto claim = [](const char* tier) {
    return [tier](PseudoNetworkManager& p, Callback<UserState> cb) { p.ClaimTierReward(tier, cb); };
  };
  auto buy = [](int id) { return [id](PseudoNetworkManager& p, Callback<UserState> cb) { p.PurchaseItem(id, cb); }; };
  auto refill = [](PseudoNetworkManager& p, Callback<UserState> cb) { p.RefillHeartByAd(cb); };
  const std::vector<Case> cases = {
      {"use the first of 5", [](UserState& s) { s.heart = 5; }, use, true, true,
       [](const UserState& s) {
         EXPECT_EQ(s.heart, 4);
         // Leaving the full count of 5 starts the refill clock: one heart is due 15 minutes from
         // now.
         EXPECT_EQ(s.heart_filled_at, At(900));
       }},
      {"use one of 3 keeps the due time", [](UserState& s) { s.heart = 3, s.heart_filled_at = At(60); }, use, true,
       true,
       [](const UserState& s) {
         EXPECT_EQ(s.heart, 2);
         // Below 5 a refill is already running, so spending another heart must not push its due
         // time back.
         EXPECT_EQ(s.heart_filled_at, At(60));
       }},
      {"use with 0", [](UserState& s) { s.heart = 0; }, use, true, false,
       [](const UserState& s) { EXPECT_EQ(s.heart, 0); }},
      {"use in a free period spends nothing", [](UserState& s) { s.heart = 2, s.heart_free_until = At(3600); }, use,
       true, true, [](const UserState& s) { EXPECT_EQ(s.heart, 2); }},
      {"use in a free period races without a heart", [](UserState& s) { s.heart = 0, s.heart_free_until = At(60); },
       use, true, true, [](const UserState& s) { EXPECT_EQ(s.heart, 0); }},
      {"use after a free period spends again", [](UserState& s) { s.heart = 2, s.heart_free_until = At(-60); }, use,
       true, true, [](const UserState& s) { EXPECT_EQ(s.heart, 1); }},
      {"acquire at 5", [](UserState& s) { s.heart = 5; }, acquire, true, false,
       [](const UserState& s) { EXPECT_EQ(s.heart, 5); }},
      {"acquire at 6 gives 7", [](UserState& s) { s.heart = 6, s.heart_filled_at = At(-7200); }, acquire, true, true,
       [](const UserState& s) {
         EXPECT_EQ(s.heart, 7);
         // The old due time lies two hours back. Counting on from it would give At(-6300), so this
         // row tells the two ways of dating apart.
         EXPECT_EQ(s.heart_filled_at, At(900)) << "dated from now";
       }},
      {"free period expired", [](UserState& s) { s.heart = 1, s.heart_free_until = At(-5); },
       [](PseudoNetworkManager& p, Callback<UserState> cb) { p.HeartFreeExpired(cb); }, true, true,
       [](const UserState& s) {
         // The end of a free period fills the hearts, here from 1 to 5, and clears the end time.
         EXPECT_EQ(s.heart, 5);
         EXPECT_EQ(s.heart_free_until, "");
       }},
      {"silver with 2 hearts", [](UserState& s) { s.heart = 2; }, claim("silver"), false, true,
       [](const UserState& s) { EXPECT_EQ(s.heart, 5); }},
      {"silver with 7 hearts", [](UserState& s) { s.heart = 7; }, claim("silver"), false, true,
       [](const UserState& s) { EXPECT_EQ(s.heart, 7); }},
      {"pro", [](UserState& s) { s.heart = 1; }, claim("pro"), false, true,
       [](const UserState& s) {
         // A tier reward of free time leaves the heart count alone; the silver rows above instead
         // raise the count to 5 and never lower a higher one.
         EXPECT_EQ(s.heart_free_until, At(15 * 60));
         EXPECT_EQ(s.heart, 1);
       }},
      {"grand master", [](UserState& s) { s.heart = 2; }, claim("grand_master"), false, true,
       [](const UserState& s) {
         EXPECT_EQ(s.heart_free_until, At(15 * 60));
         EXPECT_EQ(s.heart, 2);
       }},
      {"challenger", [](UserState& s) { s.heart = 2; }, claim("challenger"), false, true,
       [](const UserState& s) { EXPECT_EQ(s.heart_free_until, At(30 * 60)); }},
      {"legend", [](UserState& s) { s.heart = 3; }, claim("legend"), false, true,
       [](const UserState& s) {
         EXPECT_EQ(s.heart_free_until, At(30 * 60));
         EXPECT_EQ(s.heart, 3);
       }},
      {"no tier", [](UserState& s) { s.heart = 3; }, claim("diamond"), false, false,
       [](const UserState& s) { EXPECT_EQ(s.heart, 3); }},
      {"refill with 4 ads today", [](UserState& s) { s.heart = 0, s.today_heart_ad_count = 4; }, refill, false, true,
       [](const UserState& s) {
         EXPECT_EQ(s.heart, 5);
         // The fifth ad of the day is still granted and counted. The next row starts from 5 and is
         // refused with nothing changed.
         EXPECT_EQ(s.today_heart_ad_count, 5);
       }},
      {"refill with 5 ads today", [](UserState& s) { s.heart = 0, s.today_heart_ad_count = 5; }, refill, false, false,
       [](const UserState& s) {
         EXPECT_EQ(s.heart, 0);
         EXPECT_EQ(s.today_heart_ad_count, 5);
       }},
      {"random character for 5 pearls", [](UserState& s) { s.pearl = 5; }, buy(99), true, true,
       [](const UserState& s) { EXPECT_EQ(s.pearl, 0); }},
      {"random character with 4 pearls", [](UserState& s) { s.pearl = 4; }, buy(99), true, false,
       [](const UserState& s) { EXPECT_EQ(s.pearl, 4); }},
      {"5 hearts for 500 pearls", [](UserState& s) { s.pearl = 620, s.heart = 1; }, buy(1), true, true,
       [](const UserState& s) {
         // Bought hearts are added on top and may pass 5: 620 - 500 leaves 120 pearls, and 1 + 5
         // gives 6 hearts.
         EXPECT_EQ(s.pearl, 120);
         EXPECT_EQ(s.heart, 6);
       }},
      {"5 hearts with 499 pearls", [](UserState& s) { s.pearl = 499, s.heart = 1; }, buy(1), true, false,
       [](const UserState& s) {
         EXPECT_EQ(s.pearl, 499);
         EXPECT_EQ(s.heart, 1);
       }},
      {"5 hearts for an ad", [](UserState& s) { s.pearl = 3, s.heart = 0; }, buy(2), true, true,
       [](const UserState& s) {
         // Item 2 is paid for by an ad, so 3 pearls are enough and none are taken.
         EXPECT_EQ(s.pearl, 3);
         EXPECT_EQ(s.heart, 5);
       }},
      {"an hour free", [](UserState& s) { s.pearl = 500; }, buy(3), true, true,
       [](const UserState& s) {
         // With no period running, the hour counts from now. In the next row 600 s are still left,
         // so the purchase extends that end to At(4200) and the remaining time isn't lost.
         EXPECT_EQ(s.heart_free_until, At(3600));
         EXPECT_EQ(s.pearl, 0);
       }},
      {"an hour free on top of a running period", [](UserState& s) { s.pearl = 500, s.heart_free_until = At(600); },
       buy(3), true, true, [](const UserState& s) { EXPECT_EQ(s.heart_free_until, At(600 + 3600)); }},
      {"a day free", [](UserState& s) { s.pearl = 800; }, buy(4), true, true,
       [](const UserState& s) { EXPECT_EQ(s.heart_free_until, At(24 * 3600)); }},
      {"an unknown item", [](UserState& s) { s.pearl = 9999; }, buy(42), true, false,
       [](const UserState& s) { EXPECT_EQ(s.pearl, 9999); }},
  };
  // All rows share one manager and one model, so each row must receive its answer before the next
  // one replaces the state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = Hold(c.before);
    // The JSON text is a snapshot by value. Comparing held with itself later would miss a change
    // made through the shared pointer.
    const std::string heldBefore = ToJson(*held);
    StateAnswer got;
    c.run(*pseudo_, got.Take());
    // Eight frames must fall short of the delay and the ninth must reach it. Rows without a delay
    // skip this block, so the assertion after it demands that their answer came within the call
    // itself.
    if (c.delayed) {
      EXPECT_FALSE(got.called);
      engine_->RunFrames(8);
      EXPECT_FALSE(got.called) << "answered before 0.15 s";
      engine_->RunFrames(1);
    }
    ASSERT_TRUE(got.called);
    EXPECT_EQ(got.success, c.success);
    ASSERT_NE(got.state, nullptr);
    EXPECT_NE(got.state, held) << "a copy, not the model's record";
    c.check(*got.state);
    // Two separate checks: the model still points to the same object, and that object's content
    // hasn't been edited in place.
    EXPECT_EQ(model_->userState->Value(), held);
    EXPECT_EQ(ToJson(*held), heldBefore) << "the model's record is left alone";
  }
}

TEST_F(Pseudo, TheCopyIsTakenWhenTheOperationIsCalled) {
  auto held = Hold([](UserState& s) { s.heart = 5; });
  StateAnswer got;
  pseudo_->UseHeart(got.Take());
  // The model gets a new record and the old one is edited while the answer is pending. Only a copy
  // taken at the call gives 5 - 1 = 4; reading late would give 0 from the new record or 1 from the
  // old.
  Hold([](UserState& s) { s.heart = 1; });
  held->heart = 2;
  engine_->RunFrames(9);
  ASSERT_TRUE(got.called);
  EXPECT_EQ(got.state->heart, 4);
}

TEST_F(Pseudo, CopyUserStateCopiesEveryField) {
  UserState s;
  // The numbers all differ, so a swapped pair of fields shows up in the JSON. A field added to
  // UserState needs a non-default value here as well, or a copy that drops it would still compare
  // equal.
  s.heart = 1, s.gold = 2, s.pearl = 3, s.shield = 4, s.booster = 5, s.today_heart_ad_count = 6;
  s.heart_filled_at = "a", s.ad_removed = true, s.heart_free_until = "b", s.done_tutorial = true;
  auto original = std::make_shared<UserState>(s);
  auto copy = PseudoNetworkManager::CopyUserState(original);
  EXPECT_NE(copy, original);
  EXPECT_EQ(ToJson(*copy), ToJson(s));
  // A null source yields a default state and not a null pointer, so callers can use the result
  // directly.
  EXPECT_EQ(ToJson(*PseudoNetworkManager::CopyUserState(nullptr)), ToJson(UserState{}));
}

TEST_F(Pseudo, LeaderboardHasAHundredGeneratedRowsAndAnEmptyOwnRow) {
  std::shared_ptr<Leaderboard> first, second;
  pseudo_->GetLeaderboard([&](bool s, std::shared_ptr<Leaderboard> l) {
    EXPECT_TRUE(s);
    first = l;
  });
  // Asked twice before any frame runs, so both answers are pending together and must still be
  // separate objects.
  pseudo_->GetLeaderboard([&](bool, std::shared_ptr<Leaderboard> l) { second = l; });
  engine_->RunFrames(9);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->top_100.size(), 100u);
  EXPECT_NE(first, second) << "a new leaderboard each time";
  const auto& top = *first->top_100[0];
  EXPECT_EQ(top.user->username, "Hi0");
  EXPECT_EQ(top.rating, 10000);
  EXPECT_EQ(top.rank, 1);
  // The two ends fix the pattern: rank is the index plus 1, and rating falls by 10 a row, so index
  // 99 has 10000 - 990 = 9010.
  const auto& last = *first->top_100[99];
  EXPECT_EQ(last.user->username, "Hi99");
  EXPECT_EQ(last.rating, 9010);
  EXPECT_EQ(last.rank, 100);
  EXPECT_EQ(last.tier, 0);
  // The player's own row exists but has no user in it, so code that shows it must check user
  // before reading a name.
  ASSERT_NE(first->current_user, nullptr);
  EXPECT_EQ(first->current_user->user, nullptr);
  EXPECT_EQ(first->current_user->rank, 0);
  EXPECT_EQ(first->current_user->rating, 0);
}

TEST_F(Pseudo, CatalogueIsFourEntriesWithDistinctIdsAnsweredAtOnce) {
  std::shared_ptr<ShopItemList> items;
  pseudo_->GetShopItems([&](bool s, std::shared_ptr<ShopItemList> l) {
    EXPECT_TRUE(s);
    items = l;
  });
  // No frame has run yet, so a list here proves that the answer came inside the call.
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->size(), 4u);
  struct Row {
    int id;
    const char* type;
    int quantity;
    const char* detail;
    int price;
    const char* paidBy;
    const char* group;
  };
  // Rows are compared by position, so the order of the catalogue matters too. The ids are the ones
  // PurchaseItem takes in the rule table above.
  const Row rows[] = {{1, "heart", 5, "x 5", 500, "pearl", "dummy1"},
                      {2, "heart", 5, "x 5", 1, "ad", "dummy1"},
                      {3, "heart_free", 0, "1 hr", 500, "pearl", "dummy1"},
                      {4, "heart_free", 0, "1 Day", 500, "pearl", "dummy2"}};
  for (size_t i = 0; i < 4; ++i) {
    const ShopItem& item = *(*items)[i];
    EXPECT_EQ(item.id, rows[i].id);
    EXPECT_EQ(item.item_type, rows[i].type);
    EXPECT_EQ(item.quantity, rows[i].quantity);
    EXPECT_EQ(item.detail, rows[i].detail);
    EXPECT_EQ(item.price, rows[i].price);
    EXPECT_EQ(item.paid_by, rows[i].paidBy);
    EXPECT_EQ(item.group_name, rows[i].group);
  }
}

TEST_F(Pseudo, AccountOperationsAnswerTheDummyUser) {
  std::shared_ptr<User> login, test, info;
  pseudo_->LoginByIdToken("name", "token", [&](bool s, std::shared_ptr<User> u) {
    EXPECT_TRUE(s);
    login = u;
  });
  pseudo_->LoginTestUser([&](std::shared_ptr<User> u) { test = u; });
  // A free period in force is planted first, so that the expired time checked below can only come
  // from the GetUserInfo call.
  pseudo_->dummyUser->user_state->heart_free_until = At(3600);
  pseudo_->GetUserInfo([&](bool s, std::shared_ptr<User> u) {
    EXPECT_TRUE(s);
    info = u;
  });
  // Set at the call: no free period in force, the next heart a refill away.
  EXPECT_EQ(pseudo_->dummyUser->user_state->heart_filled_at, At(900));
  EXPECT_EQ(pseudo_->dummyUser->user_state->heart_free_until, At(-900));
  EXPECT_EQ(login, nullptr);
  engine_->RunFrames(9);
  EXPECT_EQ(login, pseudo_->dummyUser);
  EXPECT_EQ(test, pseudo_->dummyUser);
  EXPECT_EQ(info, pseudo_->dummyUser);
  // A null callback is allowed. The frames after it run past the delay, where the missing callback
  // would otherwise be called.
  pseudo_->GetUserInfo(nullptr);
  engine_->RunFrames(9);
  EXPECT_EQ(model_->user->Value()->username, "") << "the model is the callers' to write";
}

TEST_F(Pseudo, NameTierItemsAndTutorial) {
  std::shared_ptr<ChangeUsername> name;
  pseudo_->ChangeName("neo", [&](bool s, std::shared_ptr<ChangeUsername> r) {
    EXPECT_TRUE(s);
    name = r;
  });
  auto target = std::make_shared<UserTier>();
  target->tier = 30;
  std::shared_ptr<UserTier> tier;
  pseudo_->UpdateTier(target, 2, true, [&](bool s, std::shared_ptr<UserTier> t) {
    EXPECT_TRUE(s);
    tier = t;
  });
  // One shield and no booster: UseItem succeeds only if every item asked for is in stock. Asking
  // for both therefore fails on the booster, and asking for none succeeds.
  Hold([](UserState& s) { s.shield = 1, s.booster = 0; });
  std::vector<std::pair<std::string, bool>> items;
  auto note = [&](const char* what) {
    return [&items, what](bool s, std::shared_ptr<Unit> r) {
      // A refusal also carries a Unit, so only the flag tells the outcomes apart.
      EXPECT_NE(r, nullptr);
      items.emplace_back(what, s);
    };
  };
  pseudo_->UseItem(true, true, note("both"));
  pseudo_->UseItem(true, false, note("shield"));
  pseudo_->UseItem(false, true, note("booster"));
  pseudo_->UseItem(false, false, note("none"));
  // Cleared first, so that finding it true at the end shows the claim itself set it on the dummy
  // user.
  pseudo_->dummyUser->user_state->done_tutorial = false;
  bool tutorial = false;
  pseudo_->ClaimTutorialReward([&](bool s, auto) { tutorial = s; });
  EXPECT_TRUE(items.empty());
  engine_->RunFrames(9);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->changed);
  EXPECT_EQ(name->username, "neo");
  EXPECT_EQ(tier, target) << "the tier passed in";
  // The vector also fixes the order: answers come in the order of the calls.
  EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                       {"both", false}, {"shield", true}, {"booster", false}, {"none", true}}));
  EXPECT_EQ(model_->shield->Value(), 1) << "the caller lowers the counters";
  EXPECT_TRUE(tutorial);
  EXPECT_TRUE(pseudo_->dummyUser->user_state->done_tutorial);
  EXPECT_EQ(&pseudo_->WaitForResponse(), pseudo_);
}

TEST_F(Pseudo, PendingAnswersDieWithTheManager) {
  bool called = false;
  pseudo_->UseHeart([&](bool, auto) { called = true; });
  // Destroying the node takes the manager with it, so pseudo_ must not be used after this line.
  // Twenty frames go well past the nine an answer needs.
  engine_->scenes().Destroy(&pseudo_->node());
  engine_->RunFrames(20);
  EXPECT_FALSE(called);
}

TEST_F(Pseudo, DummyUserComesFromSceneData) {
  UseTestData();
  // This manager comes from the scene and is separate from pseudo_. Its user and its model are
  // never set here, so the values below must match the scene's data and change along with it.
  engine::Scene* scene = engine_->scenes().LoadScene("server/Pseudo");
  auto* p = scene->Find("Pseudo")->GetComponent<PseudoNetworkManager>();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->dummyUser, nullptr);
  EXPECT_EQ(p->dummyUser->id, 42);
  EXPECT_EQ(p->dummyUser->username, "Tester");
  EXPECT_EQ(p->dummyUser->user_state->heart, 3);
  EXPECT_EQ(p->dummyUser->user_state->pearl, 250);
  EXPECT_EQ(p->dummyUser->user_tier->tier, 14);
  EXPECT_NE(p->aPIModel, nullptr);
}

}  // namespace
