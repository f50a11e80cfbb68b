/*
 * Pins the layout that data files must have, from both sides: FormatDataText turns JSON text into
 * it, and CheckData reports the files in a data folder that break it. The formatter cases work on
 * strings alone. The folder cases write real files into a temporary directory and point YORLA_DATA
 * at it before they call CheckData, an order that has to stay.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "engine/object/DataCheck.h"
#include "engine/object/DataFormat.h"
#include "support/EngineFixture.h"
#include "testkit/TempDir.h"

using engine::FormatDataText;

TEST(DataFormat, WritesTheDataFileShape) {
  struct Case {
    const char* why;
    std::string in, out;
  } cases[] = {
      {"members one per line, keys in the file's order", R"({"name":"B","active":false,"components":[{"type":"T"}]})",
       "{\n  \"name\": \"B\",\n  \"active\": false,\n  \"components\": [\n    {\n      \"type\": \"T\"\n    }\n  "
       "]\n}\n"},
      {"a vector and a colour stay on one line, whole and fractional numbers as written",
       "{ \"position\": [\n -3.0,\n 15,\n 0 ], \"color\": [1, 0.85, 0.4, 0.55] }",
       "{\n  \"position\": [-3.0, 15, 0],\n  \"color\": [1, 0.85, 0.4, 0.55]\n}\n"},
      {"a list of texts is one per line; empty containers stay closed", R"({"s":["a","b"],"e":[],"o":{}})",
       "{\n  \"s\": [\n    \"a\",\n    \"b\"\n  ],\n  \"e\": [],\n  \"o\": {}\n}\n"},
      {"points: the outer array opens, each point stays whole", R"({"points":[[-0.42,-0.4],[0,0.42]]})",
       "{\n  \"points\": [\n    [-0.42, -0.4],\n    [0, 0.42]\n  ]\n}\n"},
      {"a mixed array opens", R"([1,"x"])", "[\n  1,\n  \"x\"\n]\n"},
      {"texts keep their letters and escapes", R"({"t":"랭킹 \"1\"\n"})", "{\n  \"t\": \"랭킹 \\\"1\\\"\\n\"\n}\n"},
  };
  for (auto& c : cases) {
    std::string got = FormatDataText(c.in);
    EXPECT_EQ(got, c.out) << c.why;
    // Shaping has to be idempotent. If a second pass changed anything, the formatter's own output
    // would not count as being in shape.
    EXPECT_EQ(FormatDataText(got), got) << c.why << ": a shaped file is already in shape";
  }
}

namespace {
/// "[1, 1, ..., N]" exactly `width` characters long.
std::string NumbersOfWidth(size_t width) {
  // Each "1, " takes three characters and the brackets two, so one to three nines fill the rest.
  // Width 10 gives two ones and two nines: "[1, 1, 99]". The width must be at least 3, or the
  // unsigned subtraction wraps.
  size_t ones = (width - 3) / 3;
  std::string s = "[";
  for (size_t i = 0; i < ones; ++i) s += "1, ";
  return s + std::string(width - 2 - 3 * ones, '9') + "]";
}
}  // namespace

TEST(DataFormat, ALineOfNumbersEndsAtTheWidth) {
  // `  "k": ` takes 7 columns and a comma may follow the array.
  const std::string fits = NumbersOfWidth(engine::kDataLineWidth - 7 - 1);
  EXPECT_EQ(FormatDataText(R"({"k":)" + fits + "}"), "{\n  \"k\": " + fits + "\n}\n");
  // Prefix and array now fill the width exactly, with no column left for a comma. The array opens
  // although no comma follows it here: the column is kept free for a last member too.
  const std::string wide = NumbersOfWidth(engine::kDataLineWidth - 7);
  const std::string opened = "{\n  \"k\": [\n    1,\n    1,\n";
  EXPECT_EQ(FormatDataText(R"({"k":)" + wide + "}").substr(0, opened.size()), opened);
}

TEST(DataFormat, MalformedTextIsRefused) {
  for (const char* bad : {"{\"nodes\":[", "{\"a\": 1,}", ""}) {
    EXPECT_THROW(FormatDataText(bad), std::invalid_argument) << bad;
  }
}

class DataCheckTest : public EngineTest {};

TEST_F(DataCheckTest, NamesEachFileNotInShapeAndOnlyThose) {
  test_support::TempDir dir("yorla-datacheck");
  std::filesystem::create_directories(dir.path() / "prefabs");
  std::filesystem::create_directories(dir.path() / "scenes");
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before
  // CheckData reads it. It creates no folders, hence the two made above.
  auto write = [&](const char* rel, const std::string& text) { std::ofstream(dir.path() / rel) << text; };
  write("prefabs/shaped.json", "{\n  \"name\": \"A\",\n  \"position\": [1, 2, 0]\n}\n");
  write("prefabs/vertical.json", "{\n  \"name\": \"B\",\n  \"position\": [\n    1,\n    2\n  ]\n}\n");
  write("scenes/OneLine.json", "{\"nodes\": []}");
  write("scenes/Broken.json", "{\"nodes\": [");
  setenv("YORLA_DATA", dir.path().c_str(), 1);
  auto errors = engine::CheckData();
  auto count = [&](const std::string& file, const std::string& what) {
    int n = 0;
    for (auto& e : errors)
      if (e.find(file) != std::string::npos && e.find(what) != std::string::npos) ++n;
    return n;
  };
  EXPECT_EQ(count("prefabs/vertical.json", "not in the data file shape"), 1);
  EXPECT_EQ(count("scenes/OneLine.json", "not in the data file shape"), 1);
  EXPECT_EQ(count("scenes/Broken.json", "malformed JSON"), 1);
  // The counts above look for one message per file. The total also rules out a second one, such as
  // a shape complaint about Broken.json.
  EXPECT_EQ(errors.size(), 3u) << "the shaped file passes, the malformed one is reported once";
  for (auto& e : errors) EXPECT_EQ(e.find("shaped.json"), std::string::npos) << e;
}

TEST_F(DataCheckTest, NoDataFilesAtAllIsAFailureNamingTheFolder) {
  test_support::TempDir dir("yorla-datacheck");
  std::filesystem::create_directories(dir.path() / "scenes");
  for (const std::filesystem::path& folder : {dir.path(), dir.path() / "missing"}) {
    setenv("YORLA_DATA", folder.c_str(), 1);
    const auto errors = engine::CheckData();
    ASSERT_EQ(errors.size(), 1u) << folder;
    // With position 0, rfind can match only at the start, so the message must begin with the
    // folder's path.
    EXPECT_EQ(errors[0].rfind(folder.string() + ": no scenes, prefabs or assets here", 0), 0u) << errors[0];
  }
}
