// The game's command line: both spellings of a value, the range of every number and the names it knows.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Options.h"
#include "testkit/TempDir.h"

namespace {

// Splits on whitespace alone, with no quoting, so no argument in a test line can hold a space. An
// empty line gives no words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Several numbers are picked for the width they overflow: 3000000000 fits 32 unsigned bits but not
// a signed int, 4294967296 is 2^32 and would become 0 if cut to 32 bits, and the 23-digit one is
// too big even for 64 bits. The line "--frames --headless" shows that a following option is not
// swallowed as the value.
TEST(Options, RefusesWithOneLineWhatItCannotUse) {
  struct Case {
    const char* line;
    const char* error;  // the whole line
  } cases[] = {
      {"--frames 3000000000", "--frames needs a whole number from 0 to 2147483647, not \"3000000000\""},
      {"--frames 4294967296", "--frames needs a whole number from 0 to 2147483647, not \"4294967296\""},
      {"--frames=-1", "--frames needs a whole number from 0 to 2147483647, not \"-1\""},
      {"--frames 12x", "--frames needs a whole number from 0 to 2147483647, not \"12x\""},
      {"--frames +5", "--frames needs a whole number from 0 to 2147483647, not \"+5\""},
      {"--frames 99999999999999999999999",
       "--frames needs a whole number from 0 to 2147483647, not "
       "\"99999999999999999999999\""},
      {"--seed 99999999999", "--seed needs a whole number from 0 to 4294967295, not \"99999999999\""},
      {"--seed 4294967296", "--seed needs a whole number from 0 to 4294967295, not \"4294967296\""},
      {"--headless --train --races 0", "--races needs a whole number from 1 to 100000, not \"0\""},
      {"--frames", "--frames needs a value (--frames N)"},
      {"--frames --headless", "--frames needs a value (--frames N)"},
      {"--prefs=", "--prefs needs a value (--prefs DIR)"},
      {"--headless=yes", "--headless takes no value"},
      {"--lang xx", "--lang is en, ko, ja, zh, de, fr or es, not \"xx\""},
      {"--brain clever", "--brain is one of smart, dumb, both, not \"clever\""},
      {"--player=tap", "--player is one of hold, rhythm, human, not \"tap\""},
      {"--tier GOLDEN", "--tier needs a tier name such as WOOD, GOLD or PRO, not \"GOLDEN\""},
      {"--tier all", "--tier needs a tier name such as WOOD, GOLD or PRO, not \"all\""},
      {"--headless --train --tier gold", "--tier needs a tier name such as WOOD, GOLD or PRO, or all, not \"gold\""},
      {"--train", "--train runs headless: add --headless"},
      {"--capture /nonexistent/dir/shot.png", "--capture: the folder /nonexistent/dir does not exist"},
      {"--demo=/nonexistent/shots", "--demo: the folder /nonexistent/shots does not exist"},
      {"--bogus", "unknown option \"--bogus\" (yorla --help lists the options)"},
      {"--bogus=1", "unknown option \"--bogus\" (yorla --help lists the options)"},
      {"race", "unknown argument \"race\" (yorla --help lists the options)"},
      {"api", "api needs an operation (yorla --help lists them)"},
  };
  // A failed EXPECT does not stop the loop, so one run reports every line that differs, and the
  // trace names which one it was.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ParseOptions(Words(c.line)).error, c.error);
  }
}

TEST(Options, TakesValuesInBothSpellingsAtTheEdgesOfTheirRanges) {
  // A capture path is refused when its folder does not exist, so the shot needs a real folder. The
  // picture itself is never made here.
  test_support::TempDir dir;
  const std::string shot = (dir.path() / "shot.png").string();
  // The options switch between "--name=value" and "--name value" within one line, so reading one
  // spelling must not upset the word after it. The number values are the top of their ranges.
  const Options a = ParseOptions(Words("--frames=2147483647 --seed 4294967295 --lang ko --tier=PRO --capture " + shot +
                                       " --api-host=http://h:1/?a=b --scene InGame"));
  // Stops here on a refusal, since the fields of a refused line say nothing about how values are
  // read.
  ASSERT_EQ(a.error, "");
  EXPECT_EQ(a.frames, 2147483647);
  // This is 2^32 - 1, twice what a signed int can hold, hence the unsigned literal.
  EXPECT_EQ(a.seed, 4294967295u);
  EXPECT_EQ(a.lang, "ko");
  EXPECT_EQ(a.tier, "PRO");
  EXPECT_EQ(a.capture, shot);
  EXPECT_EQ(a.apiHost, "http://h:1/?a=b") << "only the first = splits";
  EXPECT_EQ(a.scene, "InGame");
  EXPECT_FALSE(a.headless);

  // Zero is a real value for frames and seed. The tier "all" passes here because the line trains;
  // the table above has it refused without --train.
  const Options b = ParseOptions(Words("--frames 0 --seed=0 --headless --train --tier all --races=100000"));
  ASSERT_EQ(b.error, "");
  EXPECT_EQ(b.frames, 0);
  EXPECT_EQ(b.seed, 0u);
  EXPECT_EQ(b.races, 100000);
  EXPECT_EQ(b.tier, "all");

  // A screenshot in the working folder needs no folder named.
  EXPECT_EQ(ParseOptions(Words("--capture shot.png")).error, "");
  // The console's words are its own; its options are the game's.
  const Options api = ParseOptions(Words("api --pseudo use-item true false --prefs=/tmp/p"));
  ASSERT_EQ(api.error, "");
  // The leading "api" is dropped and the bare words keep their order, while --pseudo is taken out
  // although it stands before the operation.
  EXPECT_EQ(api.apiArgs, (std::vector<std::string>{"use-item", "true", "false"}));
  // The line never says --headless: the console turns it on by itself.
  EXPECT_TRUE(api.pseudo && api.headless);
  EXPECT_EQ(api.prefsDir, "/tmp/p");
  // --help and --version answer whatever else the line asks for.
  EXPECT_TRUE(ParseOptions(Words("--train --help")).help);
  // The unknown tier would be an error on its own; beside --version it leaves no error behind.
  EXPECT_TRUE(ParseOptions(Words("--version --tier nowhere")).version);
  EXPECT_EQ(ParseOptions(Words("--version --tier nowhere")).error, "");
}

}  // namespace
