/*
 * Pins how a raw pair of step and rating becomes a tier, and how a race result moves it. Steps 0
 * to 44 are five tiers of nine levels; from 45 on the rating alone picks the ranked tier. TierData
 * keeps the raw pair beside the values it derives, and GetUpdatedTier adds the matching
 * GetIncrement entry to the raw side and returns a new TierData. Places count from 0, so 0 is the
 * winner and 9 the tenth.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/log/Log.h"
#include "game/rules/TierData.h"

namespace {

TEST(Tier, NamesRoundTripAndOnlyExactNamesParse) {
  // Walks the enum by number, so a tier added within tierCount is tested without touching this
  // loop.
  for (std::int32_t v = 0; v < tierCount; ++v) {
    const auto t = static_cast<Tier>(v);
    EXPECT_EQ(TryParseTier(ToString(t)), t) << ToString(t);
  }
  EXPECT_EQ(ToString(Tier::GRAND_MASTER), "GRAND_MASTER");
  EXPECT_EQ(ToLowerName(Tier::GRAND_MASTER), "grand_master");
  EXPECT_EQ(ToString(Tier::LEGEND), "LEGEND");
  for (const char* bad : {"pro", "GRAND MASTER", "", "PRO ", "5", "UNKNOWN"})
    EXPECT_FALSE(TryParseTier(bad).has_value()) << bad;
}

// A raw pair and what it should read as; stepIndex is empty for ranked tiers, which have no level
// pictures.
struct ReadCase {
  std::int32_t rawTier, rawRating;
  Tier tier;
  std::int32_t rating;
  const char* pictureTag;
  std::optional<std::int32_t> stepIndex;
};

TEST(TierData, ReadsRawPairWithDisplayConventions) {
  // Step 12 is 9 + 3, so STONE level 3. Its picture counts down, 9 - 3 = 6, giving STONE6, and its
  // index is 17 - 3 = 14. Ranked rows sit on both sides of a border, such as 499 and 500.
  const ReadCase cases[] = {
      {0, 0, Tier::WOOD, 0, "WOOD9", 8},
      {8, 0, Tier::WOOD, 8, "WOOD1", 0},
      {9, 0, Tier::STONE, 0, "STONE9", 17},
      {12, 0, Tier::STONE, 3, "STONE6", 14},
      {44, 0, Tier::GOLD, 8, "GOLD1", 36},
      {36, 0, Tier::GOLD, 0, "GOLD9", 44},
      {45, 0, Tier::PRO, 0, "PRO", std::nullopt},
      {45, 499, Tier::PRO, 499, "PRO", std::nullopt},
      {45, 500, Tier::HERO, 500, "HERO", std::nullopt},
      {45, 1999, Tier::GRAND_MASTER, 1999, "GRAND_MASTER", std::nullopt},
      {45, 2000, Tier::CHALLENGER, 2000, "CHALLENGER", std::nullopt},
      {45, 2999, Tier::CHAMPION, 2999, "CHAMPION", std::nullopt},
      {45, 3000, Tier::ULTIMATE_CHAMPION, 3000, "ULTIMATE_CHAMPION", std::nullopt},
      {45, 100000, Tier::ULTIMATE_CHAMPION, 100000, "ULTIMATE_CHAMPION", std::nullopt},  // never LEGEND
      {50, 700, Tier::HERO, 700, "HERO", std::nullopt},  // a step past 45 is still the ranked ladder
      // Pairs the game never writes read as WOOD level 0.
      {20, 7, Tier::WOOD, 0, "WOOD9", 8},
      {-3, 0, Tier::WOOD, 0, "WOOD9", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "raw (" << c.rawTier << ", " << c.rawRating << ")");
    const TierData t(c.rawTier, c.rawRating);
    EXPECT_EQ(t.tier, c.tier);
    EXPECT_EQ(t.rating, c.rating);
    // The raw pair is kept even where the reading falls back to WOOD, so it can be sent back as it
    // came.
    EXPECT_EQ(t.rawTier, c.rawTier);
    EXPECT_EQ(t.rawRating, c.rawRating);
    // Relies on the order of the enum: the tiers declared before PRO are the unranked ones.
    EXPECT_EQ(t.IsUnranked(), c.tier < Tier::PRO);
    EXPECT_EQ(t.PictureTag(), c.pictureTag);
    EXPECT_EQ(t.StepPictureIndex(), c.stepIndex);
    if (t.IsUnranked()) {
      EXPECT_EQ(t.ShownLevel(), 9 - c.rating);
    }
  }
}

TEST(TierData, OddRawPairIsKeptAndSentBackUnchanged) {
  YorlaAPI::UserTier raw;
  raw.tier = 20;
  raw.rating = 7;
  const TierData t(raw);
  auto back = t.GetRawTier();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->tier, 20);
  EXPECT_EQ(back->rating, 7);
  // The update works from the stored raw step with WOOD's table, and drops the stray rating.
  EXPECT_EQ(t.GetUpdatedTier(9, false), TierData(20, 0));
  // WOOD's row gives 9 for a win, so 20 becomes 29; read as BRONZE, the same win would add just 2.
  EXPECT_EQ(t.GetUpdatedTier(0, false), TierData(29, 0));
}

// The first group goes in, and the rest is what GetUpdatedTier should return, both raw and as
// read.
struct UpdateCase {
  std::int32_t rawTier, rawRating, ranking;
  bool watchedAd;
  std::int32_t newRawTier, newRawRating;
  Tier tier;
  std::int32_t rating;
};

TEST(TierData, UpdatedTierAfterRace) {
  // On the ranked ladder 490 + 80 = 570 crosses 500 into HERO, and 1000 - 50 = 950 drops back into
  // it. Among the steps, 44 + 2 = 46 is cut to 45, and 9 - 2 = 7 falls back into WOOD. Raw step 50
  // comes back as 45 with 700 + 70 points.
  const UpdateCase cases[] = {
      {12, 0, 0, false, 14, 0, Tier::STONE, 5},
      {0, 0, 9, false, 0, 0, Tier::WOOD, 0},   // never below WOOD level 0
      {9, 0, 9, false, 7, 0, Tier::WOOD, 7},   // back into the previous tier
      {44, 0, 0, false, 45, 0, Tier::PRO, 0},  // past GOLD lands on PRO 0
      {44, 0, 0, true, 45, 0, Tier::PRO, 0},   // whatever the surplus
      {40, 0, 0, true, 44, 0, Tier::GOLD, 8},
      {45, 0, 9, false, 45, 0, Tier::PRO, 0},  // never below rating 0
      {45, 20, 9, false, 45, 0, Tier::PRO, 0},
      {45, 490, 9, true, 45, 490, Tier::PRO, 490},  // a losing place with an ad changes nothing
      {45, 490, 0, false, 45, 570, Tier::HERO, 570},
      {45, 1000, 9, false, 45, 950, Tier::HERO, 950},  // a ranked tier follows the rating down
      {45, 3000, 0, true, 45, 3080, Tier::ULTIMATE_CHAMPION, 3080},
      {3, 0, 4, false, 12, 0, Tier::STONE, 3},  // WOOD first to fifth gains a whole tier
      {3, 0, 0, false, 12, 0, Tier::STONE, 3},
      {3, 0, 5, true, 14, 0, Tier::STONE, 5},
      {50, 700, 0, false, 45, 770, Tier::HERO, 770},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "raw (" << c.rawTier << ", " << c.rawRating << ") place " << c.ranking
                                    << (c.watchedAd ? " with ad" : ""));
    const TierData before(c.rawTier, c.rawRating);
    const TierData after = before.GetUpdatedTier(c.ranking, c.watchedAd);
    EXPECT_EQ(after.rawTier, c.newRawTier);
    EXPECT_EQ(after.rawRating, c.newRawRating);
    EXPECT_EQ(after.tier, c.tier);
    EXPECT_EQ(after.rating, c.rating);
    EXPECT_EQ(before, TierData(c.rawTier, c.rawRating));  // the original is untouched
  }
}

// One cell of the tables: steps for unranked tiers, rating points for ranked ones.
struct IncrementCase {
  Tier tier;
  std::int32_t place;
  bool ad;
  std::int32_t expected;
};

TEST(TierData, IncrementTablesRowByRow) {
  // For unranked tiers the ad column holds values of its own: WOOD at place 5 goes from 0 to 11
  // and at place 1 from 9 to 11, which no doubling would give.
  const IncrementCase cases[] = {
      // Unranked steps: WOOD has its own row, STONE to GOLD share one.
      {Tier::WOOD, 0, false, 9},
      {Tier::STONE, 0, true, 4},
      {Tier::WOOD, 1, true, 11},
      {Tier::BRONZE, 1, false, 1},
      {Tier::WOOD, 2, false, 9},
      {Tier::SILVER, 2, true, 2},
      {Tier::WOOD, 3, true, 11},
      {Tier::GOLD, 3, false, 1},
      {Tier::WOOD, 4, false, 9},
      {Tier::GOLD, 4, true, 1},
      {Tier::WOOD, 5, false, 0},
      {Tier::WOOD, 5, true, 11},
      {Tier::STONE, 5, false, 0},
      {Tier::WOOD, 6, true, 2},
      {Tier::SILVER, 6, false, -1},
      {Tier::SILVER, 6, true, 0},
      {Tier::WOOD, 7, false, 0},
      {Tier::BRONZE, 7, false, -1},
      {Tier::WOOD, 8, true, 2},
      {Tier::GOLD, 8, true, 0},
      {Tier::WOOD, 9, false, 0},
      {Tier::STONE, 9, false, -2},
      {Tier::STONE, 9, true, 0},
      // Ranked points, without an ad.
      {Tier::PRO, 0, false, 80},
      {Tier::ULTIMATE_CHAMPION, 0, false, 40},
      {Tier::HERO, 1, false, 60},
      {Tier::CHAMPION, 1, false, 50},
      {Tier::MASTER, 2, false, 40},
      {Tier::CHAMPION, 2, false, 20},
      {Tier::PRO, 3, false, 40},
      {Tier::MASTER, 3, false, 20},
      {Tier::CHALLENGER, 4, false, 10},
      {Tier::CHAMPION, 4, false, 5},
      {Tier::HERO, 5, false, 10},
      {Tier::MASTER, 5, false, -5},
      {Tier::ULTIMATE_CHAMPION, 5, false, -20},
      {Tier::GRAND_MASTER, 6, false, -20},
      {Tier::CHAMPION, 6, false, -30},
      {Tier::MASTER, 7, false, -30},
      {Tier::ULTIMATE_CHAMPION, 7, false, -50},
      {Tier::GRAND_MASTER, 8, false, -60},
      {Tier::HERO, 8, false, -30},
      {Tier::PRO, 9, false, -40},
      {Tier::MASTER, 9, false, -50},
      {Tier::ULTIMATE_CHAMPION, 9, false, -90},
      // An ad doubles a ranked gain and cancels a loss.
      {Tier::PRO, 0, true, 160},
      {Tier::CHAMPION, 4, true, 10},
      {Tier::MASTER, 5, true, 0},
      {Tier::ULTIMATE_CHAMPION, 9, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TierData::GetIncrement(c.tier, c.place, c.ad), c.expected)
        << ToString(c.tier) << " place " << c.place << (c.ad ? " with ad" : "");
}

TEST(TierData, IncrementOutsideTablesIsOutOfRange) {
  EXPECT_THROW(TierData::GetIncrement(Tier::PRO, 10, false), std::out_of_range);
  EXPECT_THROW(TierData::GetIncrement(Tier::WOOD, -1, false), std::out_of_range);
  // LEGEND is a valid name but has no row in the tables, in line with its never being read from a
  // rating.
  EXPECT_THROW(TierData::GetIncrement(Tier::LEGEND, 0, false), std::out_of_range);
  // A tier cast from a number outside the enum has to throw too, not read before the start of a
  // table.
  EXPECT_THROW(TierData::GetIncrement(static_cast<Tier>(-1), 0, false), std::out_of_range);
}

TEST(TierData, PrintAndDisplayName) {
  engine::CaptureSink log;
  TierData(45, 1600).Print();
  TierData(12, 0).Print();
  // Compares the whole log, so Print must write exactly one line per call. Raw (12, 0) prints 3,
  // the level within STONE, not the raw rating of 0.
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{"Tier :: GRAND_MASTER, Rating :: 1600", "Tier :: STONE, Rating :: 3"}));
  // The display name has a space where ToString has an underscore.
  EXPECT_EQ(TierData(45, 1600).DisplayName(), "GRAND MASTER");
  EXPECT_EQ(TierData(45, 3000).DisplayName(), "ULTIMATE CHAMPION");
  EXPECT_EQ(TierData(20, 0).DisplayName(), "BRONZE");
}

}  // namespace
