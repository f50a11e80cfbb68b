/*
 * Exercises leaderboard fetching, the announcement for entering the top 100, and the views drawn
 * from the player's model, with a scripted network manager standing where a server would answer. A
 * base fixture builds the core scene and a model signed in as "Me"; derived fixtures add the
 * manager, the ranking tab or the top-100 list. Data goes in through the model's setters or
 * through the `leaderboard` function of the scripted manager, and the tests read the sprites,
 * texts, popup queue and call list that result. Components get their references first and a frame
 * is run afterwards, so that they start fully wired.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Loader.h"
#include "engine/object/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/CoreSystem.h"
#include "game/core/SpriteSet.h"
#include "game/leaderboard/LeaderBoardPanel.h"
#include "game/leaderboard/LeaderboardManager.h"
#include "game/leaderboard/MyRankingPanel.h"
#include "game/leaderboard/RankedPanel.h"
#include "game/leaderboard/Top100Panel.h"
#include "game/leaderboard/Top100Record.h"
#include "game/leaderboard/UnrankPanel.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/support/ScriptedNetworkManager.h"
#include "game/tiers/TierManager.h"
#include "support/EngineFixture.h"

using YorlaAPI::Leaderboard;
using YorlaAPI::LeaderboardRecord;

namespace {

/// Distinct sprites for sprite sets whose choices the tests tell apart.
const engine::Sprite* Distinct(int i) {
  // The index splits into a number and a part: 13 gives 13 / 6 = 2 and 13 % 6 = 1, so
  // "characters/2_leftArm". Two different non-negative indices give different paths, which lets a
  // test tell from the sprite which entry was chosen.
  static const char* parts[] = {"body", "leftArm", "leftLeg", "rightArm", "rightLeg", "loading"};
  return engine::Sprite::Get("characters/" + std::to_string(i / 6) + "_" + parts[i % 6]);
}

/// A sprite set of the given tags, each with a sprite of its own.
std::unique_ptr<SpriteSet> Set(const std::vector<std::string>& tags) {
  auto set = std::make_unique<SpriteSet>();
  // The sprite depends on the position alone, so entry 3 of one set has the same path as entry 3
  // of another. Compare sprites within one set, and keep the order of tags that are looked up by
  // index.
  for (std::size_t i = 0; i < tags.size(); ++i)
    set->taggedSpriteList.push_back({tags[i], Distinct(static_cast<int>(i))});
  return set;
}

std::shared_ptr<LeaderboardRecord> Row(const std::string& name, int rank, int rating = 0) {
  auto r = std::make_shared<LeaderboardRecord>();
  r->user = std::make_shared<YorlaAPI::User>();
  r->user->username = name;
  r->rank = rank;
  r->rating = rating;
  return r;
}

// Ranks run from 1 and ratings fall from 9000: Board(3, 150) lists player0 (rank 1, 9000) to
// player2 (rank 3, 8998). "Me" is set apart as the current user and is not put in the list, even
// when myRank would fit there.
std::shared_ptr<Leaderboard> Board(int rows, int myRank) {
  auto b = std::make_shared<Leaderboard>();
  for (int i = 0; i < rows; ++i) b->top_100.push_back(Row("player" + std::to_string(i), i + 1, 9000 - i));
  b->current_user = Row("Me", myRank);
  return b;
}

/// The core scene: locator, event queue, tier manager and a scripted server; the model signed in as "Me".
class LeaderboardTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Scene* core = engine_->scenes().CreateScene("Core");
    engine::Node* c = core->CreateRoot("CoreSystem");
    core_ = c->AddComponent<CoreSystem>();
    queue_ = c->AddComponent<EventPopupQueue>();
    net_ = c->AddComponent<ScriptedNetworkManager>();
    // With this flag the locator hands out the pseudo manager, here the scripted one, so fetches
    // end up in net_->calls.
    config_.usePseudoNetwork = true;
    core_->gameConfig = &config_;
    core_->pseudoNetworkManager = net_;
    core_->eventPopupQueue = queue_;
    tiers_ = c->AddComponent<TierManager>();
    tiers_->aPIModel = &model_;
    auto user = std::make_shared<YorlaAPI::User>();
    user->username = "Me";
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    // The user carries a state and a tier from the start; both are separate objects that the
    // model's observers read.
    user->user_tier = std::make_shared<YorlaAPI::UserTier>();
    model_.SetUser(user);
    screen_ = engine_->scenes().CreateScene("Home");
    // One frame lets the core components start before a test adds its own.
    engine_->RunFrames(1);
  }
  // Makes a new UserTier each time, even for values already set. Tests can thus tell a reaction to
  // a changed value from a reaction to a changed pointer.
  void SetTier(int raw, int rating = 0) {
    auto t = std::make_shared<YorlaAPI::UserTier>();
    t->tier = raw;
    t->rating = rating;
    model_.SetUserTier(t);
  }
  engine::Image* Img(engine::Node* parent, const std::string& name, float height = 60) {
    engine::Node* n = parent->CreateChild(name);
    n->AddComponent<engine::RectTransform>()->SetSizeDelta({400, height});
    return n->AddComponent<engine::Image>();
  }
  engine::Text* Txt(engine::Node* parent, const std::string& name) {
    engine::Node* n = parent->CreateChild(name);
    n->AddComponent<engine::RectTransform>();
    return n->AddComponent<engine::Text>();
  }
  // Counts exact name matches over the whole test, so expected numbers are running totals.
  int Calls(const std::string& name) const {
    return static_cast<int>(std::count(net_->calls.begin(), net_->calls.end(), name));
  }

  // Components receive the addresses of these two members, so they have to stay in place while the
  // scene is in use.
  GameConfig config_;
  YorlaAPI::YorlaAPIModel model_;
  CoreSystem* core_ = nullptr;
  EventPopupQueue* queue_ = nullptr;
  ScriptedNetworkManager* net_ = nullptr;
  TierManager* tiers_ = nullptr;
  engine::Scene* screen_ = nullptr;
};

// Leaves the manager out of SetUp, because each test first decides what the server answers, which
// tier is set or whether an account exists, and StartManager then triggers the first fetch under
// those conditions.
class LeaderboardManagerTest : public LeaderboardTest {
 protected:
  void StartManager() {
    manager_ = core_->node().CreateChild("Leaderboard")->AddComponent<LeaderboardManager>();
    manager_->tierManager = tiers_;
    manager_->aPIModel = &model_;
    // The manager starts in this frame, with its references already set; when an account is
    // present, the first fetch happens here.
    engine_->RunFrames(1);
  }
  LeaderboardManager* manager_ = nullptr;
};

TEST_F(LeaderboardManagerTest, LegendIsAnnouncedOnlyWhenAFetchShowsThePlayerEnteringTheTop100) {
  int rank = 1;
  // rank is captured by reference, so assigning it changes what the next fetch returns.
  net_->leaderboard = [&] { return Board(3, rank); };
  StartManager();
  EXPECT_TRUE(log_.Contains("Getting Leaderboard successed"));
  EXPECT_EQ(queue_->count(), 0u);  // the first fetch never announces, even at rank 1

  struct Step {
    int rank;
    std::size_t queued;
  };
  // The queued numbers are totals. From rank 1, 150 leaves the top 100; 99 enters it (1); 80 stays
  // inside; 101 leaves; 100 enters again (2). Rank 100 therefore counts as inside, and leaving
  // queues nothing.
  for (const Step& s : {Step{150, 0}, Step{99, 1}, Step{80, 1}, Step{101, 1}, Step{100, 2}}) {
    rank = s.rank;
    manager_->FetchLeaderboard();
    EXPECT_EQ(queue_->count(), s.queued) << "rank " << s.rank;
  }
  EXPECT_NE(std::dynamic_pointer_cast<LegendEventPopup>(queue_->Peek()), nullptr);
}

TEST_F(LeaderboardManagerTest, RefetchesOnceForEveryChangeOfTierOrRating) {
  net_->leaderboard = [] { return Board(3, 500); };
  // Set before the manager starts, so that the first step below repeats a known value and must not
  // fetch.
  SetTier(10);
  StartManager();
  ASSERT_EQ(Calls("GetLeaderboard"), 1);
  struct Step {
    int raw, rating, fetches;
  };
  // The fetch counts include the first one. 10 again adds none, 11 makes 2, 45 makes 3, and a
  // rating of 30 at the same tier makes 4. The repeated steps pass a new object with equal values,
  // so the comparison has to be by value.
  for (const Step& s :
       {Step{10, 0, 1}, Step{11, 0, 2}, Step{45, 0, 3}, Step{45, 0, 3}, Step{45, 30, 4}, Step{45, 30, 4}}) {
    SetTier(s.raw, s.rating);
    EXPECT_EQ(Calls("GetLeaderboard"), s.fetches) << s.raw << "/" << s.rating;
  }
}

// No `leaderboard` function is scripted here, which makes the fetch fail.
TEST_F(LeaderboardManagerTest, FailedFetchKeepsTheBoardTheModelHad) {
  auto kept = Board(5, 40);
  model_.SetLeaderboard(kept);
  StartManager();
  EXPECT_TRUE(log_.Contains("Getting Leaderboard failed"));
  // Compares pointers: the model must still hold the very same board, not an equal copy.
  EXPECT_EQ(model_.leaderboard->Value(), kept);
}

// Rank 99 is fetched twice after the model is made anew, yet one popup is expected. The first 99
// is the first board the new model receives, so there is no earlier rank to have entered from;
// going to 150 and back to 99 is the one entry.
TEST_F(LeaderboardManagerTest, TheLegendFollowsTheModelMadeAnewAfterTheManagerStarted) {
  int rank = 150;
  net_->leaderboard = [&] { return Board(3, rank); };
  StartManager();
  model_.InitializeAPIData();  // the start-up's model download, after the managers started
  rank = 99;
  manager_->FetchLeaderboard();
  rank = 150;
  manager_->FetchLeaderboard();
  rank = 99;
  manager_->FetchLeaderboard();
  EXPECT_EQ(queue_->count(), 1u) << "the legend watched the leaderboard the model had before the start-up";
}

TEST_F(LeaderboardManagerTest, StartedBeforeTheSignInFetchesWhenTheAccountArrives) {
  net_->leaderboard = [] { return Board(3, 500); };
  model_.InitializeAPIData();  // the start-up's fresh model: no account yet
  // A second tier manager is made after the model's renewal, so it starts on the fresh properties
  // while no account is present.
  tiers_ = core_->node().CreateChild("FreshTiers")->AddComponent<TierManager>();
  tiers_->aPIModel = &model_;
  StartManager();
  // Without an account the start makes no request.
  EXPECT_EQ(Calls("GetLeaderboard"), 0);
  auto user = std::make_shared<YorlaAPI::User>();
  user->username = "Me";
  user->user_state = std::make_shared<YorlaAPI::UserState>();
  user->user_tier = std::make_shared<YorlaAPI::UserTier>();
  // The user arrives together with its tier, and the two must lead to one fetch, not two.
  model_.SetUser(user);
  EXPECT_EQ(Calls("GetLeaderboard"), 1);
}

/// The my-ranking tab with its strip, unranked ladder and ranked chart, built as the scene lays them out.
class RankingPanelsTest : public LeaderboardTest {
 protected:
  // Runs no frame after wiring the panels. Each test sets a tier first and then runs one, so the
  // panels start with that tier.
  void SetUp() override {
    LeaderboardTest::SetUp();
    // The order follows the tier numbers, because sprites are looked up by index: WOOD is 0, GOLD
    // 4, PRO 5.
    tierSprites_ = Set({"WOOD", "STONE", "BRONZE", "SILVER", "GOLD", "PRO", "HERO", "MASTER", "GRAND_MASTER",
                        "CHALLENGER", "CHAMPION", "ULTIMATE_CHAMPION", "LEGEND"});
    // Positions matter: tier i has its "off" sprite at 2 * i and its "on" sprite at 2 * i + 1, so
    // "spare" fills 10 and the arrows land on 11 (ahead) and 12 (reached). The gauge backgrounds
    // are looked up by name.
    chart_ = Set({"wood_off", "wood_on", "stone_off", "stone_on", "bronze_off", "bronze_on", "silver_off", "silver_on",
                  "gold_off", "gold_on", "spare", "arrow_ahead", "arrow_reached", "bottom_gauge_badge",
                  "bottom_gauge_medal"});
    std::vector<std::string> ranked;
    for (const char* t : {"pro", "hero", "master", "grand_master", "challenger", "champion", "ultimate_champion"}) {
      ranked.push_back(std::string(t) + "_on");
      ranked.push_back(std::string(t) + "_off");
    }
    rankedSprites_ = Set(ranked);

    engine::Node* page = screen_->CreateRoot("Ranking");
    page->AddComponent<engine::RectTransform>();
    strip_ = page->AddComponent<LeaderBoardPanel>();
    strip_->aPIModel = &model_;
    strip_->tierManager = tiers_;
    strip_->tierSpriteSet = tierSprites_.get();
    strip_->userNameText = Txt(page, "Name");
    strip_->userTierText = Txt(page, "Tier");
    strip_->userTierImage = Img(page, "TierImage");
    strip_->userRatingText = Txt(page, "Rating");

    engine::Node* unrankedNode = page->CreateChild("Unranked");
    unrank_ = unrankedNode->AddComponent<UnrankPanel>();
    unrank_->tierManager = tiers_;
    unrank_->tierSpriteSet = tierSprites_.get();
    unrank_->unrankedChart = chart_.get();
    unrank_->tierText = Txt(unrankedNode, "TierName");
    unrank_->tierGaugeBackground = Img(unrankedNode, "GaugeBack");
    // One chart image and one arrow for each of the five tiers below PRO.
    for (int i = 0; i < 5; ++i) {
      unrank_->tierChart.push_back(Img(unrankedNode, "Chart" + std::to_string(i)));
      unrank_->arrows.push_back(Img(unrankedNode, "Arrow" + std::to_string(i)));
    }
    // Nine pips, one for each level from 0 to 8 within a tier.
    for (int i = 0; i < 9; ++i) unrank_->tierGauge.push_back(Img(unrankedNode, "Pip" + std::to_string(i)));

    engine::Node* rankedNode = page->CreateChild("Ranked");
    ranked_ = rankedNode->AddComponent<RankedPanel>();
    ranked_->tierManager = tiers_;
    ranked_->rankedChartSpriteSet = rankedSprites_.get();
    engine::Node* chartNode = rankedNode->CreateChild("Chart");
    ranked_->rankingChart = chartNode->AddComponent<engine::RectTransform>();
    for (int k = 0; k < 7; ++k) {
      // Rows are 80 high, and the chart test expects steps of 85, which leaves 5 between them.
      engine::Image* row = Img(chartNode, "Row" + std::to_string(k), 80);
      Txt(&row->node(), "Label");
      ranked_->tierChartImages.push_back(row);
    }

    // Switches between the two nodes by activating one of them; the tests observe it through
    // activeSelf, so no pointer to it is kept.
    auto* switcher = page->AddComponent<MyRankingPanel>();
    switcher->tierManager = tiers_;
    switcher->ranked = rankedNode;
    switcher->unranked = unrankedNode;
  }
  std::string Label(int k) const {
    return ranked_->tierChartImages[k]->node().GetComponentInChildren<engine::Text>()->text;
  }

  // The panels were given plain pointers from these owners, so the sets must not be replaced while
  // panels are in use.
  std::unique_ptr<SpriteSet> tierSprites_, chart_, rankedSprites_;
  LeaderBoardPanel* strip_ = nullptr;
  UnrankPanel* unrank_ = nullptr;
  RankedPanel* ranked_ = nullptr;
};

TEST_F(RankingPanelsTest, UnrankedPlayerSeesTheLadderReachedSoFar) {
  struct Case {
    int raw;  // tier * 9 + level
    int tier, level;
    const char* background;
  };
  // 36 is 4 * 9 + 0, 14 is 1 * 9 + 5 and 26 is 2 * 9 + 8. The sequence goes down from 36 to 3 and
  // up again on the same panels, so lights and pips have to be switched off as well as on.
  for (const Case& c : {Case{36, 4, 0, "bottom_gauge_medal"}, Case{3, 0, 3, "bottom_gauge_badge"},
                        Case{14, 1, 5, "bottom_gauge_badge"}, Case{26, 2, 8, "bottom_gauge_medal"}}) {
    SCOPED_TRACE(c.raw);
    SetTier(c.raw);
    engine_->RunFrames(1);
    EXPECT_TRUE(unrank_->node().activeSelf());
    EXPECT_FALSE(ranked_->node().activeSelf());
    for (int i = 0; i < 5; ++i) {
      // For tier 1, entries 0 and 1 use sprites 1 and 3 (on), while entry 2 uses sprite 4 (off).
      EXPECT_EQ(unrank_->tierChart[i]->sprite, chart_->GetSprite(c.tier >= i ? 2 * i + 1 : 2 * i)) << i;
      EXPECT_EQ(unrank_->arrows[i]->sprite, chart_->GetSprite(i <= c.tier ? 12 : 11)) << i;
    }
    EXPECT_EQ(unrank_->tierGaugeBackground->sprite, chart_->GetSprite(c.background));
    int shown = 0;
    for (int i = 0; i < 9; ++i) {
      shown += unrank_->tierGauge[i]->node().activeSelf();
      // Checked on hidden pips too: all nine carry the current tier's sprite.
      EXPECT_EQ(unrank_->tierGauge[i]->sprite, tierSprites_->GetSprite(c.tier));
    }
    // Level 0 already shows one pip, and level 8 shows all nine.
    EXPECT_EQ(shown, c.level + 1);
    EXPECT_EQ(unrank_->tierText->text, std::string(ToString(static_cast<Tier>(c.tier))));
    EXPECT_EQ(strip_->userTierImage->sprite, tierSprites_->GetSprite(c.tier));
    // The strip counts down: level 0 reads "9" and level 8 reads "1".
    EXPECT_EQ(strip_->userRatingText->text, std::to_string(9 - c.level));  // as the tier badges show it
  }
  EXPECT_EQ(strip_->userNameText->text, "Me");
}

TEST_F(RankingPanelsTest, RankedPlayerSeesTheChartWithTheOwnTierLit) {
  // 45 is 5 * 9, the first value past the unranked tiers. From there the rating picks the tier:
  // 1600 lies above the "+1500" of row 3 and below the "+3000" of row 6.
  SetTier(45, 1600);  // GRAND_MASTER
  engine_->RunFrames(1);
  EXPECT_TRUE(ranked_->node().activeSelf());
  EXPECT_FALSE(unrank_->node().activeSelf());
  EXPECT_EQ(strip_->userTierText->text, "GRAND MASTER");
  EXPECT_EQ(strip_->userRatingText->text, "1600");

  // Row k stands for PRO + k, stacked downwards with the top tier first.
  for (int k = 0; k < 7; ++k) {
    // Row 6 sits at 0 and row 0 at -85 * 6 = -510.
    auto* rt = ranked_->tierChartImages[k]->GetComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, -85.f * static_cast<float>(6 - k)) << k;
  }
  EXPECT_EQ(Label(0), "+0");
  EXPECT_EQ(Label(3), "+1500");
  EXPECT_EQ(Label(6), "+3000");
  EXPECT_FLOAT_EQ(ranked_->rankingChart->size().y, 85.f * 7);

  EXPECT_EQ(ranked_->tierChartImages[3]->sprite, rankedSprites_->GetSprite("grand_master_on"));
  EXPECT_EQ(ranked_->tierChartImages[0]->sprite, rankedSprites_->GetSprite("pro_off"));
  auto labelColor = [&](int k) {
    return ranked_->tierChartImages[k]->node().GetComponentInChildren<engine::Text>()->color;
  };
  // The lit row's label has its own colour (green 0.18), while the row above keeps a red of 0.
  EXPECT_FLOAT_EQ(labelColor(3).g, 0.18f);
  EXPECT_FLOAT_EQ(labelColor(4).r, 0.f);

  // No frame is run after this call: the chart has to follow the model's notification directly.
  SetTier(45, 3100);  // up to ULTIMATE_CHAMPION: the light moves
  EXPECT_EQ(ranked_->tierChartImages[3]->sprite, rankedSprites_->GetSprite("grand_master_off"));
  EXPECT_EQ(ranked_->tierChartImages[6]->sprite, rankedSprites_->GetSprite("ultimate_champion_on"));
}

/// The top-100 tab with one row in the scene and a row prefab for the others.
class Top100Test : public LeaderboardTest {
 protected:
  // Builds two sources of rows, one placed in the scene and one prefab, with the same 70 height so
  // that the spacing agrees for both.
  void SetUp() override {
    LeaderboardTest::SetUp();
    backgrounds_ = Set({"top1", "top2", "top3", "record", "me"});
    prefab_.path = "test/top100_record";
    // The references name a child node and a component type, as in "ref:Rank#Text". The prefab
    // sets neither top100Set nor aPIModel, yet later rows are expected to show sprites from that
    // set, so a new row has to receive it while running.
    prefab_.data = {{"name", "Record"},
                    {"components",
                     {{{"type", "RectTransform"}, {"sizeDelta", {600, 70}}},
                      {{"type", "Image"}},
                      {{"type", "Top100Record"},
                       {"rank", "ref:Rank#Text"},
                       {"userName", "ref:Name#Text"},
                       {"rating", "ref:Rating#Text"},
                       {"myImage", "ref:#Image"}}}},
                    {"children",
                     {{{"name", "Rank"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}},
                      {{"name", "Name"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}},
                      {{"name", "Rating"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}}}}};
    engine::Node* tab = screen_->CreateRoot("Top100");
    tab->AddComponent<engine::RectTransform>();
    panel_ = tab->AddComponent<Top100Panel>();
    panel_->aPIData = &model_;
    panel_->recordPrefab = &prefab_;
    engine::Node* content = tab->CreateChild("Content");
    panel_->viewPort = content->AddComponent<engine::RectTransform>();
    engine::Node* row = content->CreateChild("Record");
    row->AddComponent<engine::RectTransform>()->SetSizeDelta({600, 70});
    auto* record = row->AddComponent<Top100Record>();
    record->top100Set = backgrounds_.get();
    record->aPIModel = &model_;
    record->myImage = row->AddComponent<engine::Image>();
    record->rank = Txt(row, "Rank");
    record->userName = Txt(row, "Name");
    record->rating = Txt(row, "Rating");
    // The scene's row goes in before the frame below, in which the panel starts and takes its
    // recordHeight of 70.
    panel_->records.push_back(record);
    engine_->RunFrames(1);
  }
  int Shown() const {
    int n = 0;
    // Entries may be empty references, hence the test of r before its node is used; the whole
    // condition adds 0 or 1.
    for (auto& r : panel_->records) n += r && r->node().activeSelf();
    return n;
  }

  std::unique_ptr<SpriteSet> backgrounds_;
  engine::Prefab prefab_;
  Top100Panel* panel_ = nullptr;
};

TEST_F(Top100Test, ShowsOneRowPerEntryAndLeavesOneRowOfRoomBelow) {
  EXPECT_FLOAT_EQ(panel_->recordHeight, 70.f);
  model_.SetLeaderboard(Board(37, 400));
  EXPECT_EQ(Shown(), 37);
  // One step is 75, the row's 70 plus 5. 37 entries and one spare row make 75 * 38 = 2850.
  EXPECT_FLOAT_EQ(panel_->viewPort->size().y, 75.f * 38);
  auto* row36 = panel_->records[36].get();
  EXPECT_FLOAT_EQ(row36->GetComponent<engine::RectTransform>()->anchoredPosition().y, -75.f * 36);
  EXPECT_EQ(row36->rank->text, "37");
  EXPECT_EQ(row36->userName->text, "player36");
  EXPECT_EQ(row36->myImage->sprite, backgrounds_->GetSprite("record"));

  // A shorter list hides 27 rows and shrinks the view to 75 * 11 = 825; the longer list after it
  // has to show them again.
  model_.SetLeaderboard(Board(10, 400));
  EXPECT_EQ(Shown(), 10);
  EXPECT_EQ(panel_->records.size(), 37u);  // rows are kept for the next longer list, not made again
  EXPECT_FLOAT_EQ(panel_->viewPort->size().y, 75.f * 11);
  model_.SetLeaderboard(Board(100, 400));
  EXPECT_EQ(Shown(), 100);
  EXPECT_EQ(panel_->records[99]->rank->text, "100");
}

TEST_F(Top100Test, RowBackgroundsMarkTheFirstThreeAndThePlayerByName) {
  struct Case {
    std::string name;
    int rank;
    const char* background;
    const char* rankText;
    float ink;
  };
  // The name wins over the rank: "Me" at rank 1 gets "me", not "top1". Matching is case-sensitive,
  // so "me" is a stranger. Ranks up to 9999 appear in full and 10000 onwards reads "+9999".
  for (const Case& c : {Case{"Ann", 1, "top1", "1", 0}, Case{"Bo", 2, "top2", "2", 0}, Case{"Cy", 3, "top3", "3", 0},
                        Case{"Di", 4, "record", "4", 0}, Case{"Me", 1, "me", "1", 1}, Case{"Me", 57, "me", "57", 1},
                        Case{"me", 5, "record", "5", 0}, Case{"Ed", 9999, "record", "9999", 0},
                        Case{"Fi", 10000, "record", "+9999", 0}, Case{"Gus", 123456, "record", "+9999", 0}}) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.rank));
    // All cases reuse one row, so a stranger following "Me" proves that the ink goes back to 0.
    Top100Record& row = *panel_->records[0];
    row.ReflectRecord(*Row(c.name, c.rank, 777));
    EXPECT_EQ(row.myImage->sprite, backgrounds_->GetSprite(c.background));
    EXPECT_EQ(row.rank->text, c.rankText);
    EXPECT_EQ(row.rating->text, "777");
    EXPECT_FLOAT_EQ(row.userName->color.r, c.ink);
    EXPECT_FLOAT_EQ(row.rank->color.g, c.ink);
  }
}

}  // namespace
