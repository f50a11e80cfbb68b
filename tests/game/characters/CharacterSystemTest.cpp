/*
 * Exercises character unlocking from message to stored value: mission counters, rewarded-ad
 * rounds, random draws, selection, reset and loading of bad data. The fixture builds a small core
 * scene with eight characters, sends messages through the hub and records the draws and mission
 * unlocks that the system announces. Counters and rounds live in a preference store that outlasts
 * the engine, so Restart() can rebuild everything and show what persists. A separate test covers
 * the sorting helper, which needs no engine.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Random.h"
#include "engine/object/Asset.h"
#include "engine/object/Scene.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "engine/time/Time.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterSystemData.h"
#include "game/characters/CharacterUnlockData.h"
#include "game/characters/CharacterUnlocker.h"
#include "game/characters/RandomKeyOrder.h"
#include "game/core/CharacterUnlockEventArg.h"
#include "game/core/CharacterUnlockedArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/RandomCharacterUnlockArg.h"
#include "game/core/SelectCharacterArg.h"
#include "support/EngineFixture.h"
#include "testkit/TempDir.h"

using namespace engine;

namespace {

// The missions of the fixture: small goals on the messages a race sends. Character 0 is owned from the start.
constexpr std::array<float, 8> kGoals{0, 3, 5, 4, 2, 1, 2, 6};
// Indexed by character id, like the goals. Some messages serve two missions: one ranking message
// counts for characters 4 and 7, whose goals are 2 and 6.
constexpr std::array<CoreMessage, 8> kMessages{CoreMessage::PLAYER_GET_CAPSULE,
                                               CoreMessage::PLAYER_GET_CAPSULE,
                                               CoreMessage::PLAYER_DESTROY_OBSTACLE,
                                               CoreMessage::PLAYER_FEVER_TIME,
                                               CoreMessage::IN_GAME_RANKING,
                                               CoreMessage::RESPAWN_LESS_THEN_5,
                                               CoreMessage::PLAYER_DESTROY_OBSTACLE_FEVER,
                                               CoreMessage::IN_GAME_RANKING};

/// A core scene like the game's: the message hub, and the character system with one unlocker per character on its
/// node. Restart() ends the run (engine and assets gone) and launches again on the same preference store.
class Characters : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Resetting installs fresh fakes, so the fixture's own store has to be put in afterwards.
    // `fakes_.prefs` is redirected as well, to let tests read the same store.
    fakes_ = Platform::Reset();
    Platform::SetPrefs(&prefs_);
    fakes_.prefs = &prefs_;
    Launch();
  }

  // Builds the scene from nothing on whichever store is installed. It serves both the first start
  // and Restart(), so anything a test wants to be loaded must be stored before the call.
  void Launch() {
    Scene* scene = engine_->scenes().CreateScene("Core");
    Node* core = scene->CreateRoot("CoreSystem");
    core->AddComponent<CoreMessageBroadcaster>();
    sender_ = core->AddComponent<CoreMessageSender>();
    data_ = AssetDatabase::Instance().Create<CharacterSystemData>("characters/character_system");
    Node* node = scene->CreateRoot("Characters");
    system_ = node->AddComponent<CharacterSystem>();
    system_->data = data_;
    for (int id = 0; id < 8; ++id) {
      auto* unlock = AssetDatabase::Instance().Create<CharacterUnlockData>("characters/unlock_" + std::to_string(id));
      unlock->characterId = id;
      unlock->goal = kGoals[id];
      unlock->unlockMessage = kMessages[id];
      data_->unlockData.push_back(unlock);
      // Each unlocker shares its data object with the system's list, so a counter raised by one is
      // seen by the other.
      node->AddComponent<CharacterUnlocker>()->data = unlock;
    }
    // What the character system announces, with the payload it must carry (-1: a payload of the wrong class).
    core->GetComponent<CoreMessageBroadcaster>()->OnMessageReceived.Add(
        this, [this](CoreMessage m, const std::shared_ptr<CoreMessageArgument>& arg) {
          // Draws and mission unlocks go to separate lists, because a draw must not be announced
          // as a mission unlock.
          if (m == CoreMessage::GET_RANDOM_CHARACTER) {
            auto* drawn = dynamic_cast<RandomCharacterUnlockArg*>(arg.get());
            drawn_.push_back(drawn ? drawn->id : -1);
          } else if (m == CoreMessage::CHARACTER_UNLOCKED) {
            auto* unlocked = dynamic_cast<CharacterUnlockedArg*>(arg.get());
            unlocked_.push_back(unlocked ? unlocked->unlockedCharacterId : -1);
          }
        });
    // The first frame starts the components; after a restart the stored counters are in place once
    // this returns.
    engine_->Step(kManualFrame);
  }

  // Simulates quitting and launching again. `fakes_.prefs` keeps pointing at `prefs_`, so a test
  // that installs another store should read through Platform::Prefs(), as Stored() does.
  void Restart() {
    // The store is the device's: the test owns it, and installs it again in the next run's engine.
    PreferenceStore* store = &Platform::Prefs();
    // The old engine is destroyed first. Assigning the new one directly would build it while the
    // old one is still alive.
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    Platform::Reset();
    Platform::SetPrefs(store);
    // Cleared so that the lists describe the new run alone.
    drawn_.clear();
    unlocked_.clear();
    Launch();
  }

  void Send(CoreMessage m, std::shared_ptr<CoreMessageArgument> arg = nullptr) { sender_->SendCoreMessage(m, arg); }
  void SendFeverTime(float seconds) {
    Send(CoreMessage::PLAYER_FEVER_TIME, std::make_shared<CharacterUnlockEventArg>(seconds));
  }
  // Sends the id unchecked, so tests can also select locked characters and the random slot.
  void Select(int id) {
    auto arg = std::make_shared<SelectCharacterArg>();
    arg->selectedID = id;
    Send(CoreMessage::SELECT_CHARACTER, arg);
  }
  // One message stands for one finished ad.
  void WatchAds(int n) {
    for (int i = 0; i < n; ++i) Send(CoreMessage::WATCH_AD_DONE_CHARACTER);
  }
  CharacterUnlockData& Unlock(int id) { return *data_->unlockData.at(static_cast<size_t>(id)); }
  // Returns -1 when nothing is stored, which keeps "never written" apart from a stored 0.
  float Stored(int id) const { return Platform::Prefs().GetFloat("unlockCounter_" + std::to_string(id), -1.f); }
  std::vector<int> LockedIds() {
    std::vector<int> ids;
    for (auto* d : data_->unlockData)
      if (!d->Unlocked()) ids.push_back(d->characterId);
    return ids;
  }

  // Belongs to the fixture and not to the engine, so its contents survive Restart().
  MemoryPreferenceStore prefs_;
  PlatformFakes fakes_{};
  CoreMessageSender* sender_ = nullptr;
  CharacterSystemData* data_ = nullptr;
  CharacterSystem* system_ = nullptr;
  std::vector<int> drawn_, unlocked_;
};

TEST_F(Characters, MissionsCountTheirOwnMessageByPayloadAndStoreAfterEveryArrival) {
  // The last three numbers are the counters expected after the step, not what the step adds. Fever
  // counts by the seconds in its payload: 0.75 + 3 = 3.75, still under the goal of 4.
  struct Step {
    CoreMessage message;
    float feverSeconds;  // < 0: no payload
    float fever, capsules, obstacles;
  };
  const std::vector<Step> steps = {
      {CoreMessage::PLAYER_FEVER_TIME, 0.75f, 0.75f, 0, 0},
      {CoreMessage::PLAYER_FEVER_TIME, 3.f, 3.75f, 0, 0},
      {CoreMessage::PLAYER_GET_CAPSULE, -1, 3.75f, 1, 0},
      {CoreMessage::PLAYER_DESTROY_OBSTACLE, -1, 3.75f, 1, 1},
      {CoreMessage::PLAYER_DESTROY_OBSTACLE, -1, 3.75f, 1, 2},
      {CoreMessage::GAME_OVER, -1, 3.75f, 1, 2},  // nobody's mission
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (s.feverSeconds >= 0)
      Send(s.message, std::make_shared<CharacterUnlockEventArg>(s.feverSeconds));
    else
      Send(s.message);
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_FLOAT_EQ(Unlock(3).progressCounter, s.fever);
    EXPECT_FLOAT_EQ(Unlock(1).progressCounter, s.capsules);
    EXPECT_FLOAT_EQ(Unlock(2).progressCounter, s.obstacles);
    // A counter that is still 0 has never been written, so the store must answer with the default.
    EXPECT_FLOAT_EQ(Stored(3), s.fever == 0 ? -1.f : s.fever);
    EXPECT_FLOAT_EQ(Stored(1), s.capsules == 0 ? -1.f : s.capsules);
  }
  // A payload of another class counts as one arrival.
  Send(CoreMessage::PLAYER_GET_CAPSULE, std::make_shared<SelectCharacterArg>());
  // The payload carries no usable amount, so the capsule counter goes from 1 to 2.
  EXPECT_FLOAT_EQ(Unlock(1).progressCounter, 2);
  EXPECT_TRUE(unlocked_.empty());
  // Character 0 has the capsule message as its mission too, but with a goal of 0 it is unlocked
  // already and nothing is written.
  EXPECT_EQ(Stored(0), -1.f) << "an owned character's counter is not counted";
}

TEST_F(Characters, ReachingTheGoalAnnouncesOnceAndLaterArrivalsChangeNothing) {
  std::vector<bool> recently;
  // Subscribing delivers the current value at once, which is where the leading false in the
  // expected list comes from.
  Unlock(1).unlockedRecently.Subscribe([&](bool v) { recently.push_back(v); }).AddTo(system_);
  Send(CoreMessage::PLAYER_GET_CAPSULE);
  Send(CoreMessage::PLAYER_GET_CAPSULE);
  EXPECT_FALSE(Unlock(1).Unlocked());
  EXPECT_FALSE(data_->haveNewCharacter.Value());
  Send(CoreMessage::PLAYER_GET_CAPSULE);
  EXPECT_TRUE(Unlock(1).Unlocked());
  EXPECT_EQ(unlocked_, std::vector<int>{1});
  EXPECT_TRUE(data_->haveNewCharacter.Value());
  // Past the goal of 3 the mission ignores its message: counter, store and announcements all stay
  // as they are.
  for (int i = 0; i < 3; ++i) Send(CoreMessage::PLAYER_GET_CAPSULE);
  EXPECT_EQ(unlocked_, std::vector<int>{1});
  EXPECT_FLOAT_EQ(Unlock(1).progressCounter, 3);
  EXPECT_FLOAT_EQ(Stored(1), 3);
  EXPECT_EQ(recently, (std::vector<bool>{false, true}));

  // Fever seconds overshoot the goal in one message and still announce once.
  SendFeverTime(3.f);
  // The second message takes the counter from 3 to 6, past the goal of 4. The third finds the
  // character unlocked and adds nothing.
  SendFeverTime(3.f);
  SendFeverTime(3.f);
  EXPECT_EQ(unlocked_, (std::vector<int>{1, 3}));
  EXPECT_FLOAT_EQ(Unlock(3).progressCounter, 6);
  // The counter is not cut back to the goal, so progress can exceed 1: 6 / 4 = 1.5.
  EXPECT_FLOAT_EQ(Unlock(3).ProgressPercentage(), 1.5f);
}

TEST_F(Characters, CountersAndAdRoundsSurviveARestartOfTheStoreButTheSelectionDoesNot) {
  test_support::TempDir dir("yorla-characters");
  MemoryPreferenceStore between;  // installed while no disk store is open
  auto disk = std::make_unique<SqlitePreferenceStore>(dir.path());
  // Installed before Restart(), which carries the current store over into the new run.
  Platform::SetPrefs(disk.get());
  Restart();
  SendFeverTime(0.75f);
  SendFeverTime(3.5f);  // unlocks character 3 (goal 4)
  Send(CoreMessage::PLAYER_DESTROY_OBSTACLE);
  Send(CoreMessage::PLAYER_DESTROY_OBSTACLE);
  WatchAds(1 + 2);  // round 0 done (a draw), two ads into round 1
  ASSERT_EQ(drawn_.size(), 1u);
  const int drawnId = drawn_[0];
  Select(3);
  EXPECT_EQ(data_->GetSelectedCharacterId(), 3);

  // The memory store takes over before the disk store is closed, so the platform never points at a
  // destroyed object. Closing before reopening also means that the second run reads what really
  // reached the disk.
  Platform::SetPrefs(&between);
  disk.reset();
  disk = std::make_unique<SqlitePreferenceStore>(dir.path());
  Platform::SetPrefs(disk.get());
  Restart();

  // 0.75 + 3.5 = 4.25, with the fraction and the overshoot both kept.
  EXPECT_FLOAT_EQ(Unlock(3).progressCounter, 4.25f);
  EXPECT_TRUE(Unlock(3).Unlocked());
  EXPECT_FALSE(Unlock(3).unlockedRecently.Value()) << "the new-character mark is for this run only";
  EXPECT_FLOAT_EQ(Unlock(2).progressCounter, 2);
  EXPECT_TRUE(Unlock(drawnId).Unlocked());
  EXPECT_EQ(data_->adRound.Value(), 1);
  EXPECT_EQ(data_->adCount.Value(), 2);
  // Character 3 was selected and is still unlocked, yet the selection is back at its default
  // because it is not stored.
  EXPECT_EQ(data_->selectedCharacterId.Value(), 0);
  // The count goes on where it stopped: the third ad of round 1 makes the draw.
  WatchAds(1);
  // Restart() emptied the list, so this one draw belongs to the new run.
  EXPECT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(data_->adRound.Value(), 2);
  Platform::SetPrefs(&between);
}

TEST_F(Characters, AdsNeededPerRoundFollowTheTableAndItsLastEntryAfterwards) {
  // Pairs of round and ads needed. Rounds 0 to 6 read the table 1, 3, 5, 7, 9, 10, 10; rounds 9
  // and 40 lie past its end and use the last entry.
  const std::vector<std::pair<int, int>> cases = {{0, 1},  {1, 3},  {2, 5},  {3, 7},  {4, 9},
                                                  {5, 10}, {6, 10}, {9, 10}, {40, 10}};
  for (auto [round, ads] : cases) {
    data_->adRound.SetValue(round);
    EXPECT_EQ(data_->GetCountOfThisRound(), ads) << "round " << round;
  }
  // The loop above wrote the round directly, so it is set back before the ads are counted.
  data_->adRound.SetValue(0);

  // From a fresh install, each round's last ad makes exactly one draw, and the counter shows 0 of the next round.
  const std::vector<int> table{1, 3, 5, 7, 9, 10, 10};
  for (size_t round = 0; round < table.size(); ++round) {
    // Stops one ad short to prove that the draw does not come early. In round 2, four ads leave
    // two draws and the fifth makes the third.
    WatchAds(table[round] - 1);
    EXPECT_EQ(drawn_.size(), round) << "round " << round;
    EXPECT_EQ(data_->adCount.Value(), table[round] - 1);
    WatchAds(1);
    EXPECT_EQ(drawn_.size(), round + 1) << "round " << round;
    EXPECT_EQ(data_->adCount.Value(), 0);
    EXPECT_EQ(data_->adRound.Value(), static_cast<int>(round) + 1);
    EXPECT_EQ(fakes_.prefs->GetInt("characterAdRound", -1), static_cast<int>(round) + 1);
  }
  EXPECT_TRUE(LockedIds().empty()) << "seven rounds drew the seven locked characters";
  // Seven draws giving seven different ids means that no draw was wasted on an unlocked character.
  std::set<int> distinct(drawn_.begin(), drawn_.end());
  EXPECT_EQ(distinct, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
  // Round 7 lies past the table: it needs 10, and with nobody left to draw it only counts.
  WatchAds(10);
  EXPECT_EQ(data_->adRound.Value(), 8);
  EXPECT_EQ(drawn_.size(), 7u);
  EXPECT_TRUE(log_.Contains("Characters (CharacterSystem): every character is unlocked; nothing to draw"));
}

TEST_F(Characters, ADrawCompletesALockedCharacterWithoutAnnouncingAMissionUnlock) {
  // Completing a character directly announces nothing, so the lists start empty for the draw
  // below.
  for (int id : {1, 2, 3, 4, 5, 6}) Unlock(id).Complete();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(system_->GetRandomLockedCharacterId(), 7) << "the only locked one";
  // A purchase draws at once, without any ads.
  Send(CoreMessage::PURCHASE_CHARACTER);
  EXPECT_EQ(drawn_, std::vector<int>{7});
  EXPECT_TRUE(Unlock(7).Unlocked());
  // The draw fills the counter to the goal, here 6, and stores it. The character therefore stays
  // unlocked after a restart, just as if the mission had been done.
  EXPECT_FLOAT_EQ(Stored(7), kGoals[7]);
  EXPECT_FALSE(Unlock(7).unlockedRecently.Value());
  EXPECT_FALSE(data_->haveNewCharacter.Value());
  EXPECT_TRUE(unlocked_.empty());
  // With nobody left to draw the answer is -1, which callers must not use as a character id.
  EXPECT_EQ(system_->GetRandomLockedCharacterId(), -1);
}

TEST_F(Characters, EveryLockedCharacterIsAboutEquallyLikelyToBeDrawn) {
  // A fixed seed makes the sequence, and with it the result, the same on each run.
  Random::Seed(2024);
  Unlock(1).Complete();
  Unlock(4).Complete();
  std::map<int, int> hits;
  const int draws = 6000;
  // Asking for an id does not unlock it, so the same five characters stay in the pool for all 6000
  // draws.
  for (int i = 0; i < draws; ++i) ++hits[system_->GetRandomLockedCharacterId()];
  EXPECT_EQ(hits.size(), 5u);
  for (int id : {2, 3, 5, 6, 7}) {
    // Five characters share 6000 draws, 1200 each; the limits of 15 percent accept 1021 to 1379.
    EXPECT_GT(hits[id], draws / 5 * 0.85) << "character " << id;
    EXPECT_LT(hits[id], draws / 5 * 1.15) << "character " << id;
  }
}

// The sort must be stable. With keys 5, 2, 2, 7 the items b and c tie at 2 and keep their order,
// then come a with 5 and d with 7.
TEST(RandomKeyOrder, EqualKeysKeepListOrder) {
  struct Case {
    std::vector<int> keys;
    std::vector<char> expected;
  };
  const std::vector<Case> cases = {
      {{7, 7, 7, 7}, {'a', 'b', 'c', 'd'}},
      {{5, 2, 2, 7}, {'b', 'c', 'a', 'd'}},
      {{9, 0, 3, 0}, {'b', 'd', 'c', 'a'}},
  };
  for (const Case& c : cases) {
    std::vector<char> items{'a', 'b', 'c', 'd'};
    size_t next = 0;
    // The generator hands out prepared keys in item order, so each key belongs to a known item.
    SortByRandomKey(items, [&] { return c.keys[next++]; });
    EXPECT_EQ(items, c.expected);
    // Keys have to be taken once per item before sorting. Drawing them anew in each comparison
    // would make the order inconsistent.
    EXPECT_EQ(next, 4u) << "one key per item";
  }
}

TEST_F(Characters, TheSelectionResolvesToAnUnlockedCharacter) {
  Unlock(3).Complete();
  Unlock(5).Complete();
  struct Case {
    int selected;
    int expected;
  };
  // A locked choice such as 4 is kept as the selected id, but resolves to character 0, which is
  // always owned.
  for (auto [selected, expected] : std::vector<Case>{{0, 0}, {3, 3}, {5, 5}, {4, 0}, {7, 0}}) {
    Select(selected);
    EXPECT_EQ(data_->selectedCharacterId.Value(), selected);
    EXPECT_EQ(data_->GetSelectedCharacterId(), expected) << "selected " << selected;
  }
  // Random (the random slot sends 8; higher values mean the same) draws afresh on every call, unlocked ones only.
  for (int selected : {8, 12}) {
    Select(selected);
    std::set<int> seen;
    // Three characters are unlocked, so the chance that 300 draws miss one of them is negligible.
    for (int i = 0; i < 300; ++i) seen.insert(data_->GetSelectedCharacterId());
    EXPECT_EQ(seen, (std::set<int>{0, 3, 5})) << "selected " << selected;
  }
}

TEST_F(Characters, ResetZeroesEveryCounterAndTheStoredRoundOnly) {
  SendFeverTime(3.f);
  Send(CoreMessage::IN_GAME_RANKING);
  // One ad finishes round 0 and three finish round 1, which gives the two draws; the remaining two
  // count towards round 2.
  WatchAds(1 + 3 + 2);  // two draws, two ads into round 2
  ASSERT_EQ(drawn_.size(), 2u);
  Send(CoreMessage::INITIALIZE_UNLOCK_STATE);
  for (int id = 0; id < 8; ++id) {
    EXPECT_FLOAT_EQ(Unlock(id).progressCounter, 0) << id;
    // A stored 0 and not the default of -1: the reset writes the counters out and does not delete
    // them.
    EXPECT_FLOAT_EQ(Stored(id), 0) << id;
  }
  EXPECT_EQ(LockedIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  // The running round stays at 2 and just its stored copy goes to 0, while the ad count keeps its
  // 2 in both places.
  EXPECT_EQ(data_->adRound.Value(), 2);
  EXPECT_EQ(data_->adCount.Value(), 2);
  EXPECT_EQ(fakes_.prefs->GetInt("characterAdRound", -1), 0);
  EXPECT_EQ(fakes_.prefs->GetInt("characterAdCount", -1), 2);
  // A character selected before the reset is locked again: the race falls back to character 0.
  Select(drawn_[0]);
  EXPECT_EQ(data_->GetSelectedCharacterId(), 0);
  // Counting starts over.
  SendFeverTime(0.75f);
  // The 3 seconds from before the reset are gone, otherwise this would read 3.75.
  EXPECT_FLOAT_EQ(Stored(3), 0.75f);
}

TEST_F(Characters, UnusableStoredValuesAreLoggedAndReadAsZero) {
  // The bad values go in before Restart(), because stored values are read at launch.
  fakes_.prefs->SetString("unlockCounter_2", "lots");
  fakes_.prefs->SetFloat("unlockCounter_3", -4.f);
  // NaN compares false with everything, so a plain test for negative values would let it through.
  fakes_.prefs->SetFloat("unlockCounter_6", std::nanf(""));
  fakes_.prefs->SetInt("unlockCounter_7", 4);  // a whole number is still a counter
  // A good value among the bad ones: it must load unchanged, whatever happens to its neighbours.
  fakes_.prefs->SetFloat("unlockCounter_1", 2.5f);
  fakes_.prefs->SetInt("characterAdCount", -3);
  fakes_.prefs->SetString("characterAdRound", "two");
  Restart();
  EXPECT_FLOAT_EQ(Unlock(2).progressCounter, 0);
  EXPECT_FLOAT_EQ(Unlock(3).progressCounter, 0);
  EXPECT_FLOAT_EQ(Unlock(6).progressCounter, 0);
  EXPECT_FLOAT_EQ(Unlock(7).progressCounter, 4);
  EXPECT_FLOAT_EQ(Unlock(1).progressCounter, 2.5f);
  EXPECT_EQ(data_->adCount.Value(), 0);
  EXPECT_EQ(data_->adRound.Value(), 0);
  // Each message names the key and, where there is a number, the rejected value, so a bad entry
  // can be traced from the log.
  for (const char* line : {"Characters :: \"unlockCounter_2\" is not stored as a number; reading it as 0",
                           "Characters :: \"unlockCounter_3\" holds -4; reading it as 0",
                           "Characters :: \"unlockCounter_6\" holds nan; reading it as 0",
                           "Characters :: \"characterAdCount\" holds -3; reading it as 0",
                           "Characters :: \"characterAdRound\" is not stored as a whole number; reading it as 0"})
    EXPECT_TRUE(log_.Contains(line)) << line;
  // The repaired values are what the store holds from now on.
  EXPECT_EQ(fakes_.prefs->GetInt("characterAdRound", -1), 0);
}

}  // namespace
