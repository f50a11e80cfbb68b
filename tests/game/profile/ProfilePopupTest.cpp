/*
 * Checks renaming in the profile popup and its tier and ranking display. A rename goes from the
 * field through ChangeUserName to RenameServer, which keeps the callback until the test answers
 * it; shortly after, the waiting popup closes, the message popup reports the outcome, and an
 * accepted name is in the model. Tier data runs from the model through TierManager to the picture
 * and the rating text, while the ranking comes from the leaderboard. The fixture fills the model
 * before it initializes and opens the popup.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/core/SpriteSet.h"
#include "game/profile/ProfilePopup.h"
#include "game/rules/Tier.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"
#include "game/support/HomeFixture.h"
#include "game/support/ScriptedNetworkManager.h"
#include "game/tiers/TierManager.h"

using namespace engine;

namespace {

/// A server whose rename answer is set by the test; records the names asked for and the wait calls.
class RenameServer : public ScriptedNetworkManager {
 public:
  // Holds the callback instead of answering, so the test decides when and how the answer comes. A
  // further call would replace the held one.
  void ChangeName(const std::string& username, YorlaAPI::Callback<YorlaAPI::ChangeUsername> callback) override {
    asked.push_back(username);
    pending = std::move(callback);
  }
  // Counts the wait and returns the server itself, so that a request can be chained to the call.
  AbstractNetworkManager& WaitForResponse() override {
    ++waits;
    return *this;
  }
  std::vector<std::string> asked;
  int waits = 0;
  YorlaAPI::Callback<YorlaAPI::ChangeUsername> pending;
};

/// The profile popup as the scene builds it: field, change and OK controls, tier picture and texts, a waiting
/// popup and a message popup, over a model whose player is "Mika" at the first WOOD step.
class ProfilePopupTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    auto& assets = AssetDatabase::Instance();
    model_ = assets.Create<YorlaAPI::YorlaAPIModel>("server/test_profile_model");
    model_->InitializeAPIData();
    auto user = std::make_shared<YorlaAPI::User>();
    user->username = "Mika";
    model_->SetUser(user);
    model_->SetUserName("Mika");
    tiers_ = core_->node().AddComponent<TierManager>();
    tiers_->aPIModel = model_;
    core_->tierManager = tiers_;
    server_ = core_->node().AddComponent<RenameServer>();

    tierSprites_ = assets.Create<SpriteSet>("home/test_tiers");
    // The sprites go in by the numeric order of Tier, so the index of a picture is its tier value,
    // which the rating test relies on.
    for (int t = 0; t < 13; ++t)
      tierSprites_->taggedSpriteList.push_back({"", Sprite::Get("tiers/" + std::string(ToString(Tier(t))))});
    okSprites_ = assets.Create<SpriteSet>("home/test_ok");
    okSprites_->taggedSpriteList = {{"okbutton_on", Sprite::Get("icons/check")},
                                    {"okbutton_off", Sprite::Get("icons/close")}};

    Popup* popup = MakePopup(canvas_, "Profile");
    profileNode_ = &popup->node();
    profile_ = profileNode_->AddComponent<ProfilePopup>();
    profile_->aPIData = model_;
    profile_->networkManager = server_;
    profile_->tierSpriteSet = tierSprites_;
    profile_->profilePopupSet = okSprites_;
    Node* f = profileNode_->CreateChild("Name");
    f->AddComponent<RectTransform>();
    field_ = f->AddComponent<InputField>();
    profile_->userNameField = field_;
    profile_->changeButton = MakeButton("Change");
    profile_->okButton = MakeButton("Ok");
    profile_->tierImage = MakeChild("Tier")->AddComponent<Image>();
    profile_->rating = MakeChild("Rating")->AddComponent<Text>();
    profile_->ranking = MakeChild("Ranking")->AddComponent<Text>();
    profile_->waitPopup = wait_ = MakePopup(canvas_, "Wait");
    profile_->messagePopup = message_ = MakePopup(canvas_, "Message");
    // The components get their first frame before Initialize, which is called by hand as no
    // PopupGroup is added here. The half second at the end lets the opening animation finish.
    Frames(1);
    profile_->Initialize();
    popup->Show();
    Seconds(0.5);
  }

  Button* MakeButton(const char* name) {
    Node* n = MakeChild(name);
    n->AddComponent<Image>();
    return n->AddComponent<Button>();
  }
  Node* MakeChild(const char* name) {
    Node* n = profileNode_->CreateChild(name);
    n->AddComponent<RectTransform>();
    return n;
  }
  void Type(const std::string& text) { field_->SetText(text); }
  // A failed answer carries null, so username and changed play no part then. The callback is moved
  // to a local first, so a request made while it runs can be stored without touching the running
  // one. The ASSERT leaves just this helper, and the calling test goes on.
  void Answer(bool success, const std::string& username, bool changed) {
    auto answer = std::make_shared<YorlaAPI::ChangeUsername>();
    answer->username = username;
    answer->changed = changed;
    ASSERT_TRUE(server_->pending);
    auto callback = std::move(server_->pending);
    callback(success, success ? answer : nullptr);
  }
  // All three conditions must hold, so false can also mean a half switched state. Tests of the
  // viewing mode therefore check readOnly separately.
  bool Editing() const {
    return profile_->okButton->node().activeSelf() && !profile_->changeButton->node().activeSelf() && !field_->readOnly;
  }
  const Sprite* OkSprite() const { return profile_->okButton->GetComponent<Image>()->sprite; }

  YorlaAPI::YorlaAPIModel* model_ = nullptr;
  TierManager* tiers_ = nullptr;
  RenameServer* server_ = nullptr;
  SpriteSet* tierSprites_ = nullptr;
  SpriteSet* okSprites_ = nullptr;
  Node* profileNode_ = nullptr;
  ProfilePopup* profile_ = nullptr;
  InputField* field_ = nullptr;
  Popup* wait_ = nullptr;
  Popup* message_ = nullptr;
};

TEST_F(ProfilePopupTest, OpensInViewingModeWithTheModelsName) {
  EXPECT_EQ(field_->text(), "Mika");
  EXPECT_FALSE(Editing());
  EXPECT_TRUE(field_->readOnly);
  EXPECT_TRUE(log_.Contains("User name changed"));
}

TEST_F(ProfilePopupTest, OkButtonIsOffForTheCurrentNameAndOnForAnyOther) {
  profile_->StartChanging();
  EXPECT_TRUE(Editing());
  EXPECT_TRUE(field_->isFocused());
  EXPECT_FALSE(profile_->okButton->interactable);
  EXPECT_EQ(OkSprite(), okSprites_->GetSprite("okbutton_off"));
  Type("Mika2");
  EXPECT_TRUE(profile_->okButton->interactable);
  EXPECT_EQ(OkSprite(), okSprites_->GetSprite("okbutton_on"));
  // Going back to the current name turns the button off again: what counts is the difference from
  // that name, not whether the text was edited.
  Type("Mika");
  EXPECT_FALSE(profile_->okButton->interactable);
  EXPECT_EQ(OkSprite(), okSprites_->GetSprite("okbutton_off"));
}

TEST_F(ProfilePopupTest, ReopeningWhileEditingReturnsToViewing) {
  profile_->StartChanging();
  Type("Other");
  ASSERT_TRUE(Editing());
  profileNode_->GetComponent<Popup>()->Close();
  Seconds(0.5);
  profileNode_->GetComponent<Popup>()->Show();
  Seconds(0.5);
  EXPECT_FALSE(Editing());
  EXPECT_TRUE(field_->readOnly);
}

TEST_F(ProfilePopupTest, EachRenameAnswerIsReportedAndLeavesEditing) {
  // success is the first argument of the callback, changed a field of the answer. A taken name
  // comes as success false with no answer, an invalid one as an answer with changed false.
  struct Case {
    const char* name;
    bool success;
    bool changed;
    const char* message;
    const char* fieldAfter;
    const char* modelAfter;
  };
  const std::vector<Case> cases = {
      {"changed", true, true, "Nickname changed!", "Nori", "Nori"},
      {"invalid or unchanged", true, false, "Nickname cannot be changed!", "Mika", "Mika"},
      {"taken", false, false, "Nickname duplicated!", "Mika", "Mika"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first round leaves the player as Nori, so the name is put back before each round.
    model_->SetUserName("Mika");
    profile_->StartChanging();
    Type("Nori");
    // Removes the lines of earlier rounds, so the one found below comes from this round.
    log_.Clear();
    profile_->ChangeUserName();
    profile_->ChangeUserName();  // a second tap while waiting sends nothing
    EXPECT_EQ(server_->asked.back(), "Nori");
    EXPECT_TRUE(log_.Contains("Change user name"));
    Frames(1);
    EXPECT_TRUE(wait_->showingState.Value());
    Answer(c.success, "Nori", c.changed);
    // The report waits 0.15 s after the answer.
    Frames(5);
    // Five frames are about 0.08 s, short of the 0.15 s; the 0.2 s below carry it past.
    EXPECT_TRUE(wait_->showingState.Value());
    EXPECT_FALSE(message_->showingState.Value());
    Seconds(0.2);
    EXPECT_FALSE(wait_->showingState.Value());
    EXPECT_TRUE(message_->showingState.Value());
    EXPECT_EQ(message_->popupMessage->text, c.message);
    EXPECT_EQ(field_->text(), c.fieldAfter);
    EXPECT_EQ(model_->userName->Value(), c.modelAfter);
    EXPECT_EQ(model_->user->Value()->username, c.modelAfter);
    EXPECT_FALSE(Editing());
    message_->Close();
    Seconds(0.5);
  }
  // Three rounds with two ChangeUserName calls each give three waits and three requests.
  EXPECT_EQ(server_->waits, 3);
  EXPECT_EQ(server_->asked.size(), 3u);
}

TEST_F(ProfilePopupTest, AnAnswerAfterThePopupIsGoneIsDropped) {
  profile_->StartChanging();
  Type("Nori");
  profile_->ChangeUserName();
  // Taken over by the test, which calls it once the popup is destroyed. The late answer must
  // neither reach the popup nor change the model.
  auto callback = std::move(server_->pending);
  engine_->scenes().Destroy(profileNode_);
  Frames(1);
  callback(true, std::make_shared<YorlaAPI::ChangeUsername>());
  Seconds(0.5);
  EXPECT_EQ(model_->userName->Value(), "Mika");
}

TEST_F(ProfilePopupTest, RatingReadsTheShownLevelAndRankingTheLeaderboardRow) {
  struct Case {
    int rawTier;
    int rawRating;
    Tier tier;
    const char* shown;
  };
  // A new player is WOOD 9, as the loading slots and results show it; a ranked player shows the rating.
  const std::vector<Case> cases = {{0, 0, Tier::WOOD, "9"}, {45, 1234, Tier::MASTER, "1234"}};
  for (const Case& c : cases) {
    auto raw = std::make_shared<YorlaAPI::UserTier>();
    raw->tier = c.rawTier;
    raw->rating = c.rawRating;
    model_->SetUserTier(raw);
    Frames(1);
    // Stops the test if no tier was worked out, since the next line dereferences it.
    ASSERT_TRUE(tiers_->userTier.Value());
    EXPECT_EQ(tiers_->userTier.Value()->tier, c.tier);
    EXPECT_EQ(profile_->rating->text, c.shown) << c.rawTier;
    EXPECT_EQ(profile_->tierImage->sprite, tierSprites_->GetSprite(static_cast<int>(c.tier)));
  }
  EXPECT_EQ(profile_->ranking->text, "");  // no leaderboard yet: left alone
  // The rank is shown when it is not 0 and the player has climbed. Raw 3/0 counts as climbed
  // although the rating is 0, so 57 appears; 0/0 gives a dash even at rank 1.
  struct Row {
    int tier, rating, rank;
    const char* shown;
  } rows[] = {
      {3, 0, 57, "57"},
      {45, 1234, 1, "1"},
      {0, 0, 1, "-"},   // a new player, tied with every player who has not climbed
      {12, 0, 0, "-"},  // the pseudo server's row has no rank
  };
  for (const Row& r : rows) {
    auto board = std::make_shared<YorlaAPI::Leaderboard>();
    board->current_user =
        std::make_shared<YorlaAPI::LeaderboardRecord>(YorlaAPI::LeaderboardRecord{nullptr, r.tier, r.rating, r.rank});
    model_->SetLeaderboard(board);
    // Read without a frame in between, so the ranking text must follow SetLeaderboard at once.
    EXPECT_EQ(profile_->ranking->text, r.shown) << "rank " << r.rank << " at raw " << r.tier << "/" << r.rating;
  }
}

}  // namespace
