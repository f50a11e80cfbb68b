/*
 * Pins the one-line text form of a RaceRecording, in which a race is stored as its settings plus
 * the frames where the finger changed state. ToText writes the gaps between those frames, Parse
 * adds them up again or refuses the text with a reason, and HeldAt answers for a single frame.
 * Fits must be asked before a toggle is appended, so that the text stays within kMaxBytes.
 */
#include <gtest/gtest.h>

#include "game/rules/RaceRecording.h"

namespace {

RaceRecording Sample() {
  RaceRecording r;
  r.game = "1.0.0";
  // The largest unsigned 32-bit value; one more is refused as a seed below.
  r.seed = 4294967295u;
  r.tier = 45;
  r.rating = 1800;
  r.booster = true;
  // Absolute frames in rising order. ToText turns them into the gaps 0, 7, 1, 392 and 35600, the
  // last five numbers of its line.
  r.toggles = {0, 7, 8, 400, 36000};
  return r;
}

}  // namespace

TEST(RaceRecording, ItsTextReadsBackAsTheSameRecordAndTellsTheFingerOfEveryFrame) {
  const RaceRecording r = Sample();
  const std::string text = r.ToText();
  EXPECT_EQ(text, "yorla-race/1 1.0.0 4294967295 45 1800 1 0 0 7 1 392 35600");
  EXPECT_EQ(RaceRecording::Parse(text), r);
  EXPECT_EQ(RaceRecording::Parse(text + "\n"), r) << "a file's last line";
  // Down from frame 0 to 6, up 7, down 8..399, up from 400, down again on the last frame.
  for (auto [frame, held] :
       {std::pair{0, true}, {6, true}, {7, false}, {8, true}, {399, true}, {400, false}, {35999, false}, {36000, true}})
    EXPECT_EQ(r.HeldAt(frame), held) << frame;
  // The finger starts up, and an odd number of toggles up to a frame means it is down; with no
  // toggles it stays up.
  EXPECT_FALSE(RaceRecording{}.HeldAt(0));
}

TEST(RaceRecording, AnythingButAWholeRecordIsRefusedWithItsReason) {
  const std::string ok = "yorla-race/1 1.0.0 7 3 0 0 1";
  // The base record has to be valid, since the cases below vary it to provoke one particular
  // reason.
  ASSERT_TRUE(RaceRecording::Parse(ok));
  struct Case {
    std::string text;
    std::string why;
  } cases[] = {
      {"", "format"},
      {"yorla-race/2 1.0.0 7 3 0 0 1", "format"},
      {"yorla-race/1 1.0.0 7 3 0 0", "ends before"},
      {"yorla-race/1 1.0.0; 7 3 0 0 1", "version"},
      {"yorla-race/1 1.0.0 4294967296 3 0 0 1", "seed"},
      {"yorla-race/1 1.0.0 -7 3 0 0 1", "seed"},
      {"yorla-race/1 1.0.0 +7 3 0 0 1", "seed"},
      {"yorla-race/1 1.0.0 7 46 0 0 1", "tier"},
      {"yorla-race/1 1.0.0 7 3 0 2 1", "booster"},
      {"yorla-race/1 1.0.0 7 3 0 0 1 5 0", "order"},  // a gap of 0 after the first toggle
      {"yorla-race/1 1.0.0 7 3 0 0 1 5 x", "order"},
      {"yorla-race/1 1.0.0 7 3 0 0 1 36000 1", "past frame"},
      {"yorla-race/1 1.0.0 7 3 0 0 1  5", "order"},  // two spaces: an empty word
      {ok + std::string(RaceRecording::kMaxBytes, ' '), "bytes"},
  };
  // Parse reports through the optional second argument, and only a fragment of the reason is
  // compared, so its wording may grow.
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(RaceRecording::Parse(c.text, &why)) << c.text;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
  }
}

TEST(RaceRecording, AFingerAsFastAsAPersonsFitsAndTheLimitIsNeverPassed) {
  RaceRecording r = Sample();
  r.toggles.clear();
  // Five taps a second (a toggle every 6 frames) for as long as the record holds them.
  int frame = 0;
  // Asked before each push, so the loop ends at the first toggle the record has no room for.
  while (r.Fits(frame)) {
    r.toggles.push_back(frame);
    frame += 6;
  }
  // Ten toggles a second are 600 in a minute, or 3600 frames at 6 frames apart.
  EXPECT_GE(r.toggles.size(), 600u) << "a minute of tapping at five a second";
  EXPECT_LE(r.ToText().size(), RaceRecording::kMaxBytes);
  EXPECT_EQ(RaceRecording::Parse(r.ToText()), r);
}
