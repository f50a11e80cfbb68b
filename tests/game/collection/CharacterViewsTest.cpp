/*
 * Checks the character collection screen, the draw roulette played over it and the characters that
 * wander the home scene. The first tests call static helpers of the roulette and the card
 * directly. The screen tests build a core scene with a pseudo server, an instant ad and eight
 * unlock goals, then drive the view, the slots or the character system and let simulated time
 * pass. Results are read back from the shared character data, the sprites on the slots and a log
 * of broadcast messages. Most state has to be set before the collection is first opened, because
 * the slots start at that moment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/platform/Platform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterSystemData.h"
#include "game/characters/CharacterUnlockData.h"
#include "game/characters/CharacterUnlocker.h"
#include "game/collection/CharacterGotchaView.h"
#include "game/collection/CharacterPopup.h"
#include "game/collection/CharacterSlot.h"
#include "game/collection/CharacterView.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageHandler.h"
#include "game/core/GameConfig.h"
#include "game/home/HomeCharacterRenderer.h"
#include "game/network/PseudoNetworkManager.h"
#include "game/server/YorlaAPIModel.h"
#include "game/support/HomeFixture.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The first eleven waits stay at 0.2 s; after that each is 1.2 times the one before: 0.2 * 1.2 =
// 0.24, then 0.288, up to 0.859963392. One more step would give about 1.03 and pass the one second
// limit.
TEST(CharacterRoulette, WaitsAreElevenQuickJumpsThenEightSlowerOnesUpToOneSecond) {
  const std::vector<double> expected = {0.2,     0.2,      0.2,       0.2,        0.2,        0.2,   0.2,
                                        0.2,     0.2,      0.2,       0.2,        0.24,       0.288, 0.3456,
                                        0.41472, 0.497664, 0.5971968, 0.71663616, 0.859963392};
  const std::vector<double> waits = CharacterGotchaView::JumpWaits();
  ASSERT_EQ(waits.size(), expected.size());
  for (std::size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(waits[i], expected[i], 1e-9) << "jump " << i;
  // Eleven waits of 0.2 make 2.2 s and the eight growing ones add about 3.96 s, so the jumps take
  // roughly 6.16 s. The roulette test further down waits 6.2 s for this stretch.
  EXPECT_NEAR(std::accumulate(waits.begin(), waits.end(), 0.0), 6.159, 1e-3);
}

// Takes the index of the last slot and the number of candidates. With two candidates the other one
// is the sole legal answer, so the result is exact although the choice is random; with five, only
// the range and the rough spread can be checked.
TEST(CharacterRoulette, AJumpNeverRepeatsTheLastSlotSoTwoCandidatesAlternate) {
  int last = 0;
  for (int i = 0; i < 20; ++i) {
    const int next = CharacterGotchaView::NextJumpIndex(last, 2);
    EXPECT_EQ(next, 1 - last) << "jump " << i;  // the first from 0 lands on the second candidate
    last = next;
  }
  // An even spread over five candidates would give about 400 hits each in 2000 jumps. The bound of
  // 300 leaves room for chance, so a random run should not fail by bad luck.
  std::array<int, 5> hits{};
  last = 0;
  for (int i = 0; i < 2000; ++i) {
    const int next = CharacterGotchaView::NextJumpIndex(last, 5);
    ASSERT_NE(next, last);
    ASSERT_GE(next, 0);
    ASSERT_LT(next, 5);
    ++hits[static_cast<std::size_t>(next)];
    last = next;
  }
  for (int h : hits) EXPECT_GT(h, 300);  // every candidate is reached, none far more than the others
  // With a single candidate there is no index that differs from the last one, so the call throws.
  // A caller with one locked character left must therefore not ask for a jump.
  EXPECT_THROW(CharacterGotchaView::NextJumpIndex(0, 1), std::out_of_range);
}

// The fraction is dropped, not rounded. For 29.99 of 30, rounding would show "30 / 30" and make a
// character that is still locked look finished.
TEST(CharacterCard, ProgressIsCutToWholeNumbers) {
  EXPECT_EQ(CharacterPopup::ProgressText(12.75f, 30), "12 / 30");
  EXPECT_EQ(CharacterPopup::ProgressText(0, 1), "0 / 1");
  EXPECT_EQ(CharacterPopup::ProgressText(29.99f, 30), "29 / 30");
}

/// The ad back end for characters: answers a WATCH_AD_CHARACTER at once with `outcome` (or nothing when skipped).
class InstantCharacterAd : public CoreMessageHandler {
 public:
  enum class Outcome { EARNED, FAILED, SKIPPED } outcome = Outcome::EARNED;
  // Handles the character ad request and nothing else, so the result it broadcasts itself does not
  // come back to it.
  InstantCharacterAd() { messageCanHandle = {CoreMessage::WATCH_AD_CHARACTER}; }
  void HandleMessage(CoreMessage, const std::shared_ptr<CoreMessageArgument>&) override {
    // Counted before the outcome is looked at, so a skipped ad adds to the number too.
    ++shown;
    if (outcome == Outcome::SKIPPED) return;
    auto result = std::make_shared<AdResultMessageArg>();
    result->isSuccess = outcome == Outcome::EARNED;
    // The answer goes out from inside the request's own handler, so the code that asked must be
    // listening for the result before it sends the request.
    CoreMessageBroadcaster::GetInstance()->BroadcastMessage(CoreMessage::WATCHING_AD_DONE, result);
  }
  int shown = 0;
};

/// The core scene with the character system (character 0 owned, the others on small goals), the pseudo server and
/// the character ad; the home scene with the collection popup: eight slots and the random slot, the roulette's mask
/// and frame, the draw buttons, and the character card.
class CharacterScreen : public HomeTest {
 protected:
  // Builds from the data outwards: server model and hub, then the character system with its goals,
  // then the popups and slots that point at them. Later steps use pointers made by earlier ones,
  // so the order matters.
  void SetUp() override {
    HomeTest::SetUp();
    Platform::Reset();
    // The order matches the indexes described at sprites_. The tests compare sprite pointers, so
    // what counts is that the seven entries are different sprites.
    const char* names[] = {"1_slot", "1_slotSelected", "1_slotLocked", "2_slot", "3_slot", "4_slot", "5_slot"};
    for (std::size_t i = 0; i < sprites_.size(); ++i) sprites_[i] = Sprite::Get(std::string("characters/") + names[i]);
    auto& assets = AssetDatabase::Instance();
    config_ = assets.Create<GameConfig>("core/characters_test_config");
    config_->usePseudoNetwork = true;
    core_->gameConfig = config_;
    model_ = assets.Create<YorlaAPI::YorlaAPIModel>("server/characters_test_model");
    auto user = std::make_shared<YorlaAPI::User>();
    // The user needs a state here, because Hold later dereferences the model's current one to copy
    // it.
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    model_->SetUser(user);
    Node* c = &core_->node();
    hub_ = c->AddComponent<CoreMessageBroadcaster>();
    Scene* core = engine_->scenes().GetScene("Core");
    auto* pseudo = core->CreateRoot("Pseudo")->AddComponent<YorlaAPI::PseudoNetworkManager>();
    pseudo->aPIModel = model_;
    core_->pseudoNetworkManager = pseudo;
    ad_ = core->CreateRoot("Ads")->AddComponent<InstantCharacterAd>();

    data_ = assets.Create<CharacterSystemData>("characters/views_test_system");
    Node* chars = core->CreateRoot("Characters");
    system_ = chars->AddComponent<CharacterSystem>();
    system_->data = data_;
    for (int id = 0; id < 8; ++id) {
      auto* u = assets.Create<CharacterUnlockData>("characters/views_test_unlock_" + std::to_string(id));
      u->characterId = id;
      // A goal of 0 is met with no progress, so character 0 is owned from the start. The others
      // need 10, which ten capsule messages reach, since all of them count the same message.
      u->goal = id == 0 ? 0.f : 10.f;
      u->unlockMessage = CoreMessage::PLAYER_GET_CAPSULE;
      u->missionTextKey = "character_mission_" + std::to_string(id);
      u->unlockSprite = sprites_[0];
      u->selectedSprite = sprites_[1];
      u->lockedSprite = sprites_[2];
      // Pushed in id order, so a character's id is also its index in the list. The tests rely on
      // this whenever they write unlockData[id].
      data_->unlockData.push_back(u);
      chars->AddComponent<CharacterUnlocker>()->data = u;
    }
    // Logs each message the hub reports, in order, so that Sent can count them afterwards.
    // Messages stay in the log for the whole test.
    hub_->OnMessageReceived.Add(
        this, [this](CoreMessage m, const std::shared_ptr<CoreMessageArgument>&) { sent_.push_back(m); });

    collection_ = MakePopup(canvas_, "Characters");
    view_ = collection_->node().AddComponent<CharacterView>();
    view_->apiModel = model_;
    view_->characterSystemData = data_;
    // Assigned after the loop above, when the list holds its eight entries.
    view_->characterUnlockDataList = data_->unlockData;
    view_->adButtonOff = sprites_[3];
    view_->adButtonOn = sprites_[4];
    view_->adButtonImage = Child(&collection_->node(), "AdButton")->AddComponent<Image>();
    view_->adButton = view_->adButtonImage->node().AddComponent<Button>();
    view_->purchaseButton = Child(&collection_->node(), "PurchaseButton")->AddComponent<Button>();
    view_->adCount = Child(&collection_->node(), "AdCount")->AddComponent<Text>();
    view_->pearlEA = Child(&collection_->node(), "Pearls")->AddComponent<Text>();
    card_ = MakePopup(canvas_, "CharacterCard");
    auto* cardView = card_->node().AddComponent<CharacterPopup>();
    cardView->progressText = Child(&card_->node(), "Progress")->AddComponent<Text>();
    cardView->bar = Child(&card_->node(), "Bar")->AddComponent<Image>();
    view_->characterPopup = cardView;

    gotcha_ = collection_->node().AddComponent<CharacterGotchaView>();
    gotcha_->gotchaMask = Child(&collection_->node(), "Mask")->AddComponent<Image>();
    Node* frame = Child(&collection_->node(), "QMark");
    gotcha_->qMarkObject = frame->GetComponent<RectTransform>();
    gotcha_->qMark = frame->AddComponent<Image>();
    gotcha_->qMarkLight = Child(frame, "Light")->AddComponent<Image>();
    // Runs to 8 inclusive: ids 0 to 7 are characters, and 8, one past the list, is the random
    // slot. That last one gets no character data and no bar and is not handed to the roulette,
    // which therefore cannot stop on it.
    for (int id = 0; id <= 8; ++id) {
      Node* n = Child(&collection_->node(), "Slot" + std::to_string(id));
      // Slots sit 40 apart, from x = -150 for slot 0 to 170 for slot 8. No two share a place, so
      // comparing the roulette frame's position with a slot's tells which slot it stands on.
      n->GetComponent<RectTransform>()->SetAnchoredPosition({-150.f + 40.f * id, 0});
      n->AddComponent<Image>();
      auto* slot = n->AddComponent<CharacterSlot>();
      slot->characterView = view_;
      slot->characterSystemData = data_;
      slot->qNormal = sprites_[5];
      slot->qSelected = sprites_[6];
      if (id < 8) {
        slot->characterData = data_->unlockData[static_cast<std::size_t>(id)];
        Node* b = Child(n, "Bar");
        slot->barObject = b;
        slot->bar = b->AddComponent<Image>();
        gotcha_->slots.emplace_back(slot);
      }
      slots_.push_back(slot);
    }
    Frames(1);
  }

  static Node* Child(Node* parent, const std::string& name) {
    Node* n = parent->CreateChild(name);
    n->AddComponent<RectTransform>();
    return n;
  }
  // Copies the current user state and changes just the pearls, then passes the copy through
  // SetUserState, so the other fields keep their values.
  void Hold(int pearl) {
    auto s = std::make_shared<YorlaAPI::UserState>(*model_->userState->Value());
    s->pearl = pearl;
    model_->SetUserState(s);
  }
  void Open() {
    collection_->Show();
    Seconds(0.3);
  }
  /// Unlocks every character but those listed.
  void LockOnly(const std::vector<int>& locked) {
    // Completes the characters that are not listed; the listed ones are left as they were. It does
    // not lock a character that is already unlocked, so it is called on fresh data.
    for (CharacterUnlockData* u : data_->unlockData)
      if (std::find(locked.begin(), locked.end(), u->characterId) == locked.end()) u->Complete();
  }
  // Counts from the end of the hub setup onwards and is not reset, so later checks in a test
  // expect running totals.
  int Sent(CoreMessage m) const { return static_cast<int>(std::count(sent_.begin(), sent_.end(), m)); }
  // SetUp does not assign myImage itself; the tests call this after Open, when the slots have
  // started.
  Sprite* SlotSprite(int id) const { return slots_[static_cast<std::size_t>(id)]->myImage->sprite; }

  std::array<Sprite*, 7> sprites_{};  // 0 unlocked, 1 selected, 2 locked, 3 ad off, 4 ad on, 5 random, 6 random on
  GameConfig* config_ = nullptr;
  YorlaAPI::YorlaAPIModel* model_ = nullptr;
  CoreMessageBroadcaster* hub_ = nullptr;
  InstantCharacterAd* ad_ = nullptr;
  CharacterSystemData* data_ = nullptr;
  CharacterSystem* system_ = nullptr;
  Popup* collection_ = nullptr;
  Popup* card_ = nullptr;
  CharacterView* view_ = nullptr;
  CharacterGotchaView* gotcha_ = nullptr;
  std::vector<CharacterSlot*> slots_;
  std::vector<CoreMessage> sent_;
};

// A first tap selects an unlocked character; a tap on the selected or on a locked one shows its
// card. The steps run in sequence and each depends on the selection left by the one before.
TEST_F(CharacterScreen, TapsSelectUnlockedCharactersAndRandomAndShowTheCardOfSelectedOrLockedOnes) {
  LockOnly({5});
  struct Case {
    int tapped;
    int selectedAfter;
    bool cardShown;
  };
  const std::vector<Case> cases = {
      {3, 3, false},  // an unlocked character is selected
      {3, 3, true},   // tapped again: its card, still selected
      {5, 3, true},   // locked: its card, the selection stays
      {8, 8, false},  // random
      {8, 8, false},  // random tapped again: past the list, no card
      {0, 0, false},
  };
  Open();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    slots_[static_cast<std::size_t>(c.tapped)]->OnTap();
    Seconds(0.3);
    EXPECT_EQ(data_->selectedCharacterId.Value(), c.selectedAfter) << "tap " << i;
    EXPECT_EQ(card_->showingState.Value(), c.cardShown) << "tap " << i;
    // Closed after each step, even when it was not showing, so that a card seen in the next step
    // must come from that step's own tap.
    card_->Close();
    Seconds(0.3);
  }
}

TEST_F(CharacterScreen, SlotsShowLockedProgressSelectionAndRandom) {
  // With a goal of 10, a progress of 2.5 should fill the bar to 2.5 / 10 = 0.25. It is set before
  // Open because the slot starts then.
  data_->unlockData[4]->progressCounter = 2.5f;
  Open();  // the slots start with the screen's first opening
  EXPECT_EQ(SlotSprite(4), sprites_[2]);
  EXPECT_TRUE(slots_[4]->barObject->activeSelf());
  EXPECT_FLOAT_EQ(slots_[4]->bar->fillAmount, 0.25f);
  EXPECT_EQ(SlotSprite(0), sprites_[1]);  // character 0 is selected at the start
  EXPECT_FALSE(slots_[0]->barObject->activeSelf());
  EXPECT_EQ(SlotSprite(8), sprites_[5]);
  // Selecting 8 must change two slots at once: character 0 falls back to its plain unlocked sprite
  // and the random slot takes its selected one.
  view_->SelectCharacter(8);
  EXPECT_EQ(SlotSprite(0), sprites_[0]);
  EXPECT_EQ(SlotSprite(8), sprites_[6]);
  view_->SelectCharacter(9);  // anything past the last character is random too
  EXPECT_EQ(SlotSprite(8), sprites_[6]);
  view_->SelectCharacter(0);
  EXPECT_EQ(SlotSprite(8), sprites_[5]);
  EXPECT_EQ(SlotSprite(0), sprites_[1]);
}

// Within a round the text counts ads watched against ads needed. The button is lit when one more
// ad completes the round: at 0/1 and at 2/3, but not at 1/3.
TEST_F(CharacterScreen, TheAdTextFollowsTheRoundsAndTheButtonLightsForTheAdThatDraws) {
  struct Step {
    int ads;  // watched before the check
    const char* text;
    bool on;
  };
  // Round 0 needs 1 ad, round 1 needs 3: the first ad draws, then 0/3, 1/3, 2/3 (the next draws), 0/5.
  const std::vector<Step> steps = {
      {0, "0/1", true}, {1, "0/3", false}, {1, "1/3", false}, {1, "2/3", true}, {1, "0/5", false}};
  Open();
  for (const Step& s : steps) {
    for (int i = 0; i < s.ads; ++i) view_->WatchAdForCharacter();
    // No frame passes between the ad and this check, so the request, its answer and the new text
    // must all happen within the WatchAdForCharacter call.
    EXPECT_EQ(view_->adCount->text, s.text);
    EXPECT_EQ(view_->adButtonImage->sprite, s.on ? sprites_[4] : sprites_[3]) << s.text;
  }
  // Four ads were watched: the first completed round 0 and the next three completed round 1, which
  // makes two draws.
  EXPECT_EQ(Sent(CoreMessage::GET_RANDOM_CHARACTER), 2);
  // Sets the round directly to check a late one. Going on by twos from 1, 3, 5 would need 19 ads
  // at round 9, so the expected 10 shows that the need does not keep growing at that pace.
  data_->adRound.SetValue(9);
  EXPECT_EQ(view_->adCount->text, "0/10");
}

TEST_F(CharacterScreen, OnlyAWatchedAdCountsAndOnlyTheFirstAnswerAfterATap) {
  Open();
  ad_->outcome = InstantCharacterAd::Outcome::FAILED;
  view_->WatchAdForCharacter();
  ad_->outcome = InstantCharacterAd::Outcome::SKIPPED;
  view_->WatchAdForCharacter();
  // Neither a failed answer nor a missing one may count as a watched ad, so the round has not
  // moved either.
  EXPECT_EQ(Sent(CoreMessage::WATCH_AD_DONE_CHARACTER), 0);
  EXPECT_EQ(data_->adRound.Value(), 0);
  // The skipped ad's tap still listens; a later answer from elsewhere is its first, and only that one counts.
  auto result = std::make_shared<AdResultMessageArg>();
  result->isSuccess = true;
  hub_->BroadcastMessage(CoreMessage::WATCHING_AD_DONE, result);
  hub_->BroadcastMessage(CoreMessage::WATCHING_AD_DONE, result);
  EXPECT_EQ(Sent(CoreMessage::WATCH_AD_DONE_CHARACTER), 1);
  // Two ads were requested so far, the failed and the skipped one. The two results sent by hand
  // above did not go through the ad.
  EXPECT_EQ(ad_->shown, 2);
  // A skipped ad, then the collection closed: the next answer (the shop's ad, say) is not this screen's.
  view_->WatchAdForCharacter();
  // Closing has to drop the listener left by the skipped ad, otherwise the next successful answer
  // would raise the count to 2.
  collection_->Close();
  Seconds(0.3);
  hub_->BroadcastMessage(CoreMessage::WATCHING_AD_DONE, result);
  EXPECT_EQ(Sent(CoreMessage::WATCH_AD_DONE_CHARACTER), 1);
}

TEST_F(CharacterScreen, ShortOfPearlsTheDrawSendsThePlayerToTheShopPageAndBuysNothing) {
  // One pearl short: a draw costs 5, as the test of a bought draw shows with 12 pearls going down
  // to 7.
  Hold(4);
  std::vector<int> pages;
  // Subscribed before the purchase, so that the page request is not missed. Comparing the whole
  // vector also proves that it is sent exactly once.
  AddSubscription(view_->OnFocusHomePage().Subscribe([&](int page) { pages.push_back(page); }));
  Open();
  EXPECT_EQ(view_->pearlEA->text, "4");
  view_->PurchaseRandomCharacter();
  Seconds(0.5);
  EXPECT_FALSE(collection_->showingState.Value());
  EXPECT_EQ(pages, std::vector<int>{2});
  EXPECT_EQ(Sent(CoreMessage::PURCHASE_CHARACTER), 0);
  EXPECT_EQ(model_->pearl->Value(), 4);
}

TEST_F(CharacterScreen, ABoughtDrawCostsPearlsAndPlaysTheRouletteOntoTheDrawnSlot) {
  // Two locked characters are the fewest that make the roulette jump, since a single one is shown
  // without jumps.
  LockOnly({6, 7});
  Hold(12);
  Open();
  view_->PurchaseRandomCharacter();
  Seconds(0.5);  // the pseudo server answers a little later
  ASSERT_EQ(Sent(CoreMessage::PURCHASE_CHARACTER), 1);
  EXPECT_EQ(model_->pearl->Value(), 12 - YorlaAPI::PseudoNetworkManager::randomCharacterPrice);
  EXPECT_EQ(view_->pearlEA->text, "7");
  // The draw is random, so the test finds the winner by its unlocked state. If it is not 6 it must
  // be 7, which the next check confirms.
  const int drawn = data_->unlockData[6]->Unlocked() ? 6 : 7;
  EXPECT_TRUE(data_->unlockData[static_cast<std::size_t>(drawn)]->Unlocked());
  EXPECT_EQ(SlotSprite(drawn), sprites_[2]) << "the slot keeps its locked look until the roulette stops on it";
  EXPECT_TRUE(gotcha_->Playing());
  EXPECT_TRUE(gotcha_->gotchaMask->raycastTarget);
  // Covers the roulette from start to stop: 1.5 s before the jumps, 6.2 s for jumps that add up to
  // about 6.16 s, and 0.8 s for the end, 8.5 s in total. A change to the jump waits means changing
  // this sum too.
  Seconds(0.5 + 1 + 6.2 + 0.8);
  EXPECT_FALSE(gotcha_->Playing());
  EXPECT_FALSE(gotcha_->gotchaMask->raycastTarget);
  EXPECT_EQ(SlotSprite(drawn), sprites_[0]);
  EXPECT_EQ(gotcha_->qMarkObject->node().position(), slots_[static_cast<std::size_t>(drawn)]->node().position());
  // The frame may still be visible when the roulette has ended; after this further wait it has to
  // be hidden.
  Seconds(0.6);
  EXPECT_FALSE(gotcha_->qMark->node().activeSelf());
}

// With one locked character left the jumps are left out, as NextJumpIndex has no answer for a
// single candidate. The second half checks that a draw made while the screen is closed still
// unlocks the character but starts no roulette.
TEST_F(CharacterScreen, TheLastLockedCharacterSkipsTheJumpsAndAClosedScreenPlaysNothing) {
  LockOnly({2});
  Open();
  CharacterSystem* system = system_;
  system->SendRandomCharacterMessage();
  Seconds(0.5 + 1.05);
  // After a second the frame sits on the target, without a jump.
  EXPECT_EQ(gotcha_->qMarkObject->node().position(), slots_[2]->node().position());
  // About 2.35 s after the draw the roulette is over, against roughly 8.5 s when there are jumps.
  Seconds(0.8);
  EXPECT_FALSE(gotcha_->Playing());
  EXPECT_EQ(SlotSprite(2), sprites_[0]);
  // Refreshes the buttons by hand. With nothing left to draw, both ways of drawing must be
  // switched off.
  view_->Update();
  EXPECT_FALSE(view_->adButton->interactable);
  EXPECT_FALSE(view_->purchaseButton->interactable);

  data_->unlockData[2]->progressCounter = 0;  // locked again, and the screen closed
  collection_->Close();
  Seconds(0.3);
  system->SendRandomCharacterMessage();
  Frames(2);
  EXPECT_FALSE(gotcha_->Playing());
  EXPECT_TRUE(data_->unlockData[2]->Unlocked());
}

TEST_F(CharacterScreen, ClosingTheScreenMidRouletteEndsItAtOnceAndItOpensClearAgain) {
  LockOnly({3, 4, 5});
  Open();
  system_->SendRandomCharacterMessage();
  // The jumps begin after 1.5 s and last about 6.16 s, so at 2.5 s the roulette is one second into
  // them.
  Seconds(0.5 + 1 + 1);  // jumping
  ASSERT_TRUE(gotcha_->Playing());
  // The character is unlocked before the roulette stops, so the winner is already known here. The
  // cut-off animation must not cost the player the character.
  int drawn = -1;
  for (int id : {3, 4, 5})
    if (data_->unlockData[static_cast<std::size_t>(id)]->Unlocked()) drawn = id;
  ASSERT_NE(drawn, -1);
  collection_->Close();  // the back button
  Seconds(0.3);
  EXPECT_FALSE(gotcha_->Playing());
  // Longer than what was left of the roulette, so any step of it still pending would have run
  // before the screen opens again.
  Seconds(8);  // nothing of the cut-off roulette comes back
  Open();
  EXPECT_FALSE(gotcha_->Playing());
  EXPECT_FALSE(gotcha_->gotchaMask->raycastTarget);
  EXPECT_FLOAT_EQ(gotcha_->gotchaMask->color.a, 0.f);
  EXPECT_FALSE(gotcha_->qMark->node().activeSelf());
  // The slot would have changed its look when the roulette stopped on it. As that moment never
  // came, the reopened screen has to show the unlocked sprite anyway.
  EXPECT_EQ(SlotSprite(drawn), sprites_[0]);
}

TEST_F(CharacterScreen, ClosingTheCollectionClearsTheNewMarksButStartingWithItClosedDoesNot) {
  // Ten messages meet the goal of 10 for characters 1 to 7 together; character 0 was already
  // owned.
  for (int i = 0; i < 10; ++i) hub_->BroadcastMessage(CoreMessage::PLAYER_GET_CAPSULE, nullptr);
  ASSERT_TRUE(data_->haveNewCharacter.Value());
  ASSERT_TRUE(data_->unlockData[1]->unlockedRecently.Value());
  EXPECT_TRUE(slots_[1]->newTag == nullptr || slots_[1]->newTag->activeSelf());
  // The collection is closed but was never opened. Time passing in this state must not count as
  // closing it, or the marks would vanish before the player had seen them.
  Seconds(1);
  EXPECT_TRUE(data_->haveNewCharacter.Value());
  Open();
  EXPECT_TRUE(data_->haveNewCharacter.Value());
  collection_->Close();
  Frames(1);
  // Closing clears both levels: the shared flag and the recent mark of each character.
  EXPECT_FALSE(data_->haveNewCharacter.Value());
  for (CharacterUnlockData* u : data_->unlockData) EXPECT_FALSE(u->unlockedRecently.Value());
}

TEST_F(CharacterScreen, SelectingTheNewCharacterTakesItsTagAtOnce) {
  Node* tag = Child(&slots_[1]->node(), "NewTag");
  // Attached before Open, because the slot starts with the first opening and has to find its tag
  // then.
  slots_[1]->newTag = tag;
  for (int i = 0; i < 10; ++i) hub_->BroadcastMessage(CoreMessage::PLAYER_GET_CAPSULE, nullptr);
  Open();
  ASSERT_TRUE(tag->activeSelf());
  // Characters 1 and 2 are both new here, which shows that a selection clears the mark of the
  // chosen character alone.
  view_->TrySelectCharacter(2);  // another character leaves it
  EXPECT_TRUE(tag->activeSelf());
  view_->TrySelectCharacter(1);
  Frames(1);
  EXPECT_EQ(data_->selectedCharacterId.Value(), 1);
  EXPECT_FALSE(data_->unlockData[1]->unlockedRecently.Value());
  EXPECT_FALSE(tag->activeSelf());
}

}  // namespace

namespace {

class HomeCharacters : public EngineTest {};

TEST_F(HomeCharacters, EachCharacterIsDrawnOverEarlierOnesWithItsBodyOverItsLimbsAndWandersWithinItsRange) {
  // A static counter shared by the characters, so it is reset to keep the expected orders free of
  // what ran before.
  HomeCharacterRenderer::drawOrder = 0;
  auto* look = AssetDatabase::Instance().Create<CharacterSpriteSet>("characters/home_test_look");
  look->body = Sprite::Get("characters/2_body");
  look->leftLeg = Sprite::Get("characters/2_leftLeg");
  look->personalColor = {0.2f, 0.4f, 0.6f, 1};
  Scene* scene = engine_->scenes().CreateScene("Home");
  std::vector<HomeCharacterRenderer*> walkers;
  for (int i = 0; i < 2; ++i) {
    Node* n = scene->CreateRoot("Walker" + std::to_string(i));
    auto* w = n->AddComponent<HomeCharacterRenderer>();
    w->spriteSet = look;
    w->localPosRange = 2;
    // Part 0 is the body and part 3 the left leg, as the sprite checks below show; parts 1 to 4
    // share the lower sorting order of the limbs.
    for (int part = 0; part < 5; ++part)
      w->spriteRenderers[static_cast<std::size_t>(part)] =
          n->CreateChild("Part" + std::to_string(part))->AddComponent<SpriteRenderer>();
    w->normalBubble = n->CreateChild("Bubbles")->AddComponent<ParticleSystem>();
    walkers.push_back(w);
  }
  engine_->Step(kManualFrame);
  // Bands of three: the first character's limbs at 1 and body at 2, the second's at 4 and 5.
  const std::array<std::array<int, 5>, 2> orders{{{2, 1, 1, 1, 1}, {5, 4, 4, 4, 4}}};
  // Character i has its limbs at 3 * i + 1 and its body at 3 * i + 2, so a later character's limbs
  // (4) still lie over an earlier one's body (2).
  for (std::size_t w = 0; w < walkers.size(); ++w)
    for (std::size_t p = 0; p < 5; ++p) EXPECT_EQ(walkers[w]->spriteRenderers[p]->sortingOrder, orders[w][p]);
  EXPECT_EQ(walkers[0]->spriteRenderers[0]->sprite, look->body);
  EXPECT_EQ(walkers[0]->spriteRenderers[3]->sprite, look->leftLeg);
  EXPECT_TRUE(walkers[0]->normalBubble->isPlaying());
  // The three channels of the personal colour differ, so a blue of 0.6 shows that the bubbles took
  // their colour from the sprite set.
  EXPECT_FLOAT_EQ(walkers[0]->normalBubble->startColor.b, 0.6f);
  EXPECT_EQ(HomeCharacterRenderer::drawOrder, 2);

  HomeCharacterRenderer* w = walkers[0];
  Vec3 start = w->node().localPosition();
  // Placed on its first target at once (a random point in range, not where the scene put it); standing on it, it
  // has already picked the next one.
  EXPECT_LE(std::abs(start.x), 2.f);
  EXPECT_LE(std::abs(start.y), 2.f);
  // The node was created at the origin, so an x other than 0 proves that it was moved to a random
  // point.
  EXPECT_NE(start.x, 0.f);
  float travelled = 0;
  // Steps 1200 frames, twenty seconds at 60 frames a second, and checks the bounds in each of
  // them. The target is random, so a single frame would prove little.
  for (int f = 0; f < 60 * 20; ++f) {
    const Vec3 before = w->node().localPosition();
    engine_->Step(kManualFrame);
    const Vec3 after = w->node().localPosition();
    travelled += std::hypot(after.x - before.x, after.y - before.y);
    ASSERT_LE(std::abs(w->targetLocalPos.x), 2.f);
    ASSERT_LE(std::abs(w->targetLocalPos.y), 2.f);
    ASSERT_GE(w->speed, 1.f);
    ASSERT_LE(w->speed, 3.f);
    // never faster than its speed (per axis, a little over one frame's worth)
    ASSERT_LE(std::abs(after.x - before.x), w->speed / 60.f * 1.01f + 1e-4f);
  }
  EXPECT_GT(travelled, 2.f) << "it keeps picking new targets and walking to them";
}

}  // namespace
