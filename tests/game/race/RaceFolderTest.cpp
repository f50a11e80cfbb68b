/*
 * Runs RaceFolder against a temporary directory: what it does without a folder, which files stay
 * once more than kKept races are written, and whether a kept file parses back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/race/RaceFolder.h"
#include "game/rules/RaceRecording.h"
#include "testkit/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Directory iteration has no set order, so the names are sorted; the test relies on sorted names
// following the order of writing.
std::vector<std::string> Names(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(RaceFolder, KeepsTheLastRacesAndEverySavedOneWholeAndNothingWithoutAFolder) {
  test_support::TempDir dir{"yorla-races"};
  RaceFolder::SetDirectory({});
  RaceRecording r;
  r.game = "1.0.0";
  EXPECT_TRUE(RaceFolder::Keep(r).empty()) << "no folder, nothing written";

  const fs::path races = dir.path() / "races";
  RaceFolder::SetDirectory(races);
  const fs::path saved = RaceFolder::Save(r);
  ASSERT_FALSE(saved.empty());
  std::vector<fs::path> kept;
  // Five more than fit, so seeds 0 to 4 have to go, kept[5] is the oldest left and the last seed
  // is kKept + 4.
  for (std::uint32_t seed = 0; seed < RaceFolder::kKept + 5; ++seed) {
    r.seed = seed;
    kept.push_back(RaceFolder::Keep(r));
    ASSERT_FALSE(kept.back().empty());
  }
  // The newest kKept races, the saved one untouched, no file left half written.
  const auto names = Names(races, "race-");
  ASSERT_EQ(names.size(), static_cast<size_t>(RaceFolder::kKept));
  EXPECT_EQ(names.front(), kept[5].filename().string());
  EXPECT_EQ(names.back(), kept.back().filename().string());
  EXPECT_EQ(Names(races, "saved-").size(), 1u);
  for (const auto& e : fs::directory_iterator(races)) EXPECT_NE(e.path().extension(), ".partial");
  std::ifstream in(kept.back());
  std::string text;
  // A recording is read back as a single line.
  std::getline(in, text);
  const auto back = RaceRecording::Parse(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->seed, RaceFolder::kKept + 4u);
  EXPECT_EQ(fs::status(races).permissions() & fs::perms::all, fs::perms::owner_all) << "the player's own";
  // The folder is set on the class, not on an object, so it would otherwise outlast the temporary
  // directory.
  RaceFolder::SetDirectory({});
}
