#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/object/DataCheck.h"
#include "support/EngineFixture.h"

namespace {

using Wiring = EngineTest;

/// tests/data/wiring: a core scene (an ad answering the home's heart request with the wrong message, a heart manager
/// set to handle the ad's refill but not PLAY's heart request, a leaderboard that queues the legend announcement, a
/// machine opening three scenes of which one does not exist), a home screen (the heart popup's ad, PLAY's heart request
/// that nothing answers, a handler without a legend popup, an untranslated caption and translator key, a page's popup
/// group under the dock), the loading screen that loads the race, whose game-over ad only the loading screen answers,
/// and a shop scene answering the heart popup's request while it is not loaded with the home screen.
TEST_F(Wiring, TheDataCheckNamesEveryRequestAnnouncementSceneAndCaptionLeftWithoutItsCounterpart) {
  setenv("YORLA_DATA", YORLA_TEST_DATA_DIR "/wiring", 1);
  std::vector<std::string> errors = engine::CheckData();
  unsetenv("YORLA_DATA");
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors,
            (std::vector<std::string>{
                "wiring/scenes/Core.json: Machine: SceneDispatcher opens the scene \"Nowhere\", which does not "
                "exist",
                "wiring/scenes/Home.json: Canvas/Dock: takes taps over the popups of Canvas/Page/Popups (draw "
                "the popup group after it)",
                "wiring/scenes/Home.json: Canvas/EmptyHearts/Caption: the translator key \"watch an ad\" has no "
                "entry in the Korean dictionary (translation/ko)",
                "wiring/scenes/Home.json: Canvas/EmptyHearts: HeartPopupAdHandler sends WATCH_AD_HEART_HOME and "
                "waits for WATCHING_AD_DONE, but wiring/scenes/Core.json: Ads: RewardedAdBehaviour answers it "
                "with WATCH_AD_DONE_CHARACTER",
                "wiring/scenes/Home.json: Canvas/Purchased: ItemPurchasedPopup writes the caption \"ENJOY FREE "
                "HEART!\", whose key \"enjoy free heart!\" has no entry in the Korean dictionary (translation/ko)",
                "wiring/scenes/Home.json: EventPopups: EventPopupHandler has no popup for the announcement "
                "\"legend\" (queued by LeaderboardManager in Core)",
                "wiring/scenes/Home.json: Home: HomeManager sends USE_HEART and waits for its callback, but "
                "nothing loaded with it (Core, Home) answers it",
            }));
}

}  // namespace
