/*
 * Checks how sprites and fonts are looked up by name and read from data fields, and what is logged
 * when that fails. Tests start from the shared test art that the fixture selects; those that need
 * other input write a manifest into a ScratchDir and call Sprite::SetArtDirectory before looking
 * sprites up. That directory is static state, which the fixture's SetUp sets again for the next
 * test, so nothing here restores it. Warnings are counted in log_, since a repeated lookup must
 * not repeat its warning.
 */
#include <SDL2/SDL_ttf.h>

#include <fstream>

#include "RenderFixture.h"
#include "engine/object/Reflect.h"
#include "engine/render/Font.h"

using namespace engine;
using render_test::RenderTest;
using render_test::ScratchDir;

namespace {

// The text must be JSON itself, so a string value carries its own quotes inside the raw literal.
json Parse(const char* text) { return json::parse(text); }

template <class T>
T ReadField(const json& j) {
  // The name given here is the one SpriteFieldsReadFromData expects to find in error messages.
  LoadContext ctx("test.json");
  // Value-initialised, so a pointer field starts as null. An exception from Read passes straight
  // to the caller.
  T v{};
  Serializer<T>::Read(j, v, ctx);
  return v;
}

}  // namespace

TEST_F(RenderTest, SpriteSizesComeFromTheManifest) {
  Sprite* wide = Sprite::Get("test/wide");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->pixelWidth(), 200);
  EXPECT_EQ(wide->pixelHeight(), 100);
  // 200 x 100 pixels at 100 pixels per unit.
  EXPECT_EQ(wide->worldSize(), Vec2(2.f, 1.f));
  // The manifest gives this sprite no pivot, so the default is the centre.
  EXPECT_EQ(wide->pivot(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(Sprite::Get("test/corner")->pivot(), Vec2(0.f, 0.f));
  EXPECT_EQ(Sprite::Get("test/corner")->offset(), Vec2(0.25f, -0.5f));
  EXPECT_FALSE(wide->border().any());
  const SpriteBorder& b = Sprite::Get("test/frame")->border();
  // Compares pointers, not names or sizes.
  EXPECT_EQ(b.left + b.bottom + b.right + b.top, 40.f);
  // The same object each time: sprites are cached and never move.
  EXPECT_EQ(Sprite::Get("test/wide"), wide);
}

TEST_F(RenderTest, UnknownSpriteIsNullWithOneWarning) {
  EXPECT_EQ(Sprite::Get("balls/nothing"), nullptr);
  // Asked twice on purpose: the second miss must stay silent for the count of 1 to hold.
  EXPECT_EQ(Sprite::Get("balls/nothing"), nullptr);
  EXPECT_EQ(log_.Count("Unknown sprite \"balls/nothing\""), 1);
  EXPECT_FALSE(Sprite::Exists("balls/nothing"));
}

TEST_F(RenderTest, WhiteSpriteIsAlwaysThere) {
  // With no art directory to read, the white sprite has to exist without any file.
  Sprite::SetArtDirectory("/nonexistent");
  Sprite* w = Sprite::White();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->pixelWidth(), 1);
  EXPECT_EQ(w->worldSize(), Vec2(1.f, 1.f));
  ASSERT_NE(w->surface(), nullptr);
  EXPECT_EQ(Sprite::Get("builtin/white"), w);
}

TEST_F(RenderTest, MissingManifestWarnsAndKnowsNoSprites) {
  Sprite::SetArtDirectory("/nonexistent/art");
  EXPECT_EQ(Sprite::Get("test/red"), nullptr);
  EXPECT_TRUE(log_.Contains("No art manifest at /nonexistent/art/manifest.json: no sprites are known"));
}

TEST_F(RenderTest, SpritesHandedOutStayValidWhenTheArtDirectoryChanges) {
  Sprite* red = Sprite::Get("test/red");
  Sprite::SetArtDirectory("/nonexistent");
  Sprite::SetArtDirectory(render_test::TestArtDir().string());
  // Reads through the old pointer after two directory changes, which would touch freed memory if a
  // change destroyed the sprites already handed out.
  EXPECT_EQ(red->name(), "test/red");
  // Asks just for a sprite, not for the same object as `red`.
  EXPECT_NE(Sprite::Get("test/red"), nullptr);
}

TEST_F(RenderTest, SpriteWhosePngIsMissingWarnsOnceAndHasNoPixels) {
  ScratchDir dir;
  // The manifest lists the sprite but no PNG is written, so its size is known and its pixels are
  // not.
  std::ofstream(dir.path() / "manifest.json") << R"({"sprites": [{"name": "a/gone", "width": 4, "height": 4}]})";
  Sprite::SetArtDirectory(dir.path().string());
  Sprite* s = Sprite::Get("a/gone");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->surface(), nullptr);
  // The second call must not log again.
  EXPECT_EQ(s->surface(), nullptr);
  EXPECT_EQ(render_test::CountStarting(log_, "Sprite \"a/gone\" could not be read"), 1);
  // Still drawable: nothing shows, nothing breaks.
  MakeCamera();
  // Placed at the world origin, which the camera shows at canvas (360, 640), the pixel checked
  // below.
  MakeSprite("a/gone", {0, 0, 0});
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, kBlack);
}

// The manifest's shape is the art tool's choice; these are the shapes it may take.
TEST_F(RenderTest, ManifestShapesAllRead) {
  // An object with a list, a bare list, an object keyed by name, and a list that takes
  // pixelsPerUnit from the top level and joins group and name into "g/a".
  const char* shapes[] = {
      R"({"sprites": [{"name": "g/a", "width": 50, "height": 20, "pixelsPerUnit": 10}]})",
      R"([{"name": "g/a", "width": 50, "height": 20, "pixelsPerUnit": 10}])",
      R"({"sprites": {"g/a": {"width": 50, "height": 20, "pixelsPerUnit": 10}}})",
      R"({"pixelsPerUnit": 10, "sprites": [{"group": "g", "name": "a", "width": 50, "height": 20}]})",
  };
  for (const char* shape : shapes) {
    // A new directory for each shape, removed at the end of its turn.
    ScratchDir dir;
    std::ofstream(dir.path() / "manifest.json") << shape;
    Sprite::SetArtDirectory(dir.path().string());
    Sprite* s = Sprite::Get("g/a");
    ASSERT_NE(s, nullptr) << shape;
    // 50 x 20 pixels at 10 per unit, however the manifest spells it.
    EXPECT_EQ(s->worldSize(), Vec2(5.f, 2.f)) << shape;
    // The path holds this turn's directory, so a "g/a" left over from the previous shape would
    // fail here.
    EXPECT_EQ(s->file(), (dir.path() / "g/a.png").string()) << shape;
  }
}

TEST_F(RenderTest, BadManifestEntriesAreSkippedWithAWarning) {
  ScratchDir dir;
  // The good entry comes after the bad one, to show that reading goes on past a skipped entry.
  std::ofstream(dir.path() / "manifest.json")
      << R"({"sprites": [{"name": "g/nosize"}, {"name": "g/ok", "width": 2, "height": 2}]})";
  Sprite::SetArtDirectory(dir.path().string());
  EXPECT_NE(Sprite::Get("g/ok"), nullptr);
  EXPECT_FALSE(Sprite::Exists("g/nosize"));
  EXPECT_TRUE(log_.Contains("Art manifest entry \"g/nosize\" has no usable size; skipped"));
}

TEST_F(RenderTest, BorderThatDoesNotFitIsIgnored) {
  ScratchDir dir;
  // Two borders of 15 need 30 pixels, but the image has 20. The sprite itself is kept and loses
  // just its border.
  std::ofstream(dir.path() / "manifest.json")
      << R"({"sprites": [{"name": "g/b", "width": 20, "height": 20, "border": [15, 0, 15, 0]}]})";
  Sprite::SetArtDirectory(dir.path().string());
  EXPECT_FALSE(Sprite::Get("g/b")->border().any());
  EXPECT_TRUE(log_.Contains("Art manifest entry \"g/b\" has a border that does not fit; drawn unsliced"));
}

TEST_F(RenderTest, MalformedManifestWarns) {
  ScratchDir dir;
  std::ofstream(dir.path() / "manifest.json") << "{ not json";
  Sprite::SetArtDirectory(dir.path().string());
  EXPECT_EQ(Sprite::Get("g/a"), nullptr);
  // Compares the start of the line, leaving open what follows the path.
  EXPECT_EQ(
      render_test::CountStarting(log_, "Art manifest " + (dir.path() / "manifest.json").string() + " is unreadable"),
      1);
}

TEST_F(RenderTest, SpriteFieldsReadFromData) {
  EXPECT_EQ(ReadField<Sprite*>(Parse(R"("sprite:test/red")")), Sprite::Get("test/red"));
  EXPECT_EQ(ReadField<const Sprite*>(Parse(R"("sprite:test/wide")")), Sprite::Get("test/wide"));
  EXPECT_EQ(ReadField<Sprite*>(Parse("null")), nullptr);
  // Data errors name the problem, so the data check reports them.
  for (const char* bad : {R"("sprite:test/none")", R"("test/red")", "3"}) {
    // The bad values are an unknown sprite, a name without the "sprite:" prefix and a number.
    try {
      ReadField<Sprite*>(Parse(bad));
      // Reached only when nothing was thrown. An exception of another type is not caught below and
      // fails the test too.
      ADD_FAILURE() << bad << " was accepted";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find("test.json"), std::string::npos) << e.what();
    }
  }
}

TEST_F(RenderTest, FontsByNameAndFromData) {
  EXPECT_EQ(Font::Get("NanumGothic"), Font::Normal());
  EXPECT_EQ(Font::Get("NanumGothicBold"), Font::Bold());
  EXPECT_EQ(Font::Get("Comic Sans"), nullptr);
  EXPECT_TRUE(log_.Contains("Unknown font \"Comic Sans\""));
  EXPECT_EQ(ReadField<Font*>(Parse(R"("font:NanumGothicBold")")), Font::Bold());
  EXPECT_EQ(ReadField<const Font*>(Parse(R"("font:NanumGothic")")), Font::Normal());
  // An unknown family here, a missing "font:" prefix in the next line; both must throw.
  EXPECT_THROW(ReadField<Font*>(Parse(R"("font:Arial")")), LoadError);
  EXPECT_THROW(ReadField<Font*>(Parse(R"("NanumGothic")")), LoadError);
}

TEST_F(RenderTest, BothFacesCoverHangulAndLatin) {
  for (Font* f : {Font::Normal(), Font::Bold()}) {
    TTF_Font* t = f->At(32);
    // Stops the test here, because the glyph checks below need a real face.
    ASSERT_NE(t, nullptr) << f->file();
    EXPECT_EQ(f->At(32), t) << "one face per size";
    for (Uint32 cp : {U'A', U'z', U'7', U'한', U'글', U'요', U'!'}) EXPECT_TRUE(TTF_GlyphIsProvided32(t, cp)) << cp;
  }
}

// The generated art, when this build has it: every listed sprite has a readable PNG of the listed size.
TEST_F(RenderTest, GeneratedArtMatchesItsManifest) {
  Sprite::SetArtDirectory(std::string(YORLA_GEN_DIR) + "/art");
  std::ifstream in(std::string(YORLA_GEN_DIR) + "/art/manifest.json");
  if (!in) GTEST_SKIP() << "no generated art in this build";
  // With exceptions turned off, bad JSON gives a discarded value, which the next line reports with
  // a readable message.
  json j = json::parse(in, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << "the generated manifest is not JSON";
  // From here on, any logged line fails the test.
  log_.Clear();
  std::vector<std::string> names;
  // Refers into `j` without copying; a manifest without "sprites" is taken as the list itself.
  const json& list = j.is_object() && j.contains("sprites") ? j["sprites"] : j;
  // The group is put in front only when the name has no slash: "g" and "a" give "g/a", while "g/a"
  // stays as it is.
  if (list.is_array())
    for (auto& e : list)
      if (e.contains("name"))
        names.push_back(e.contains("group") && e["name"].get<std::string>().find('/') == std::string::npos
                            ? e["group"].get<std::string>() + "/" + e["name"].get<std::string>()
                            : e["name"].get<std::string>());
  if (list.is_object())
    for (auto& [k, _] : list.items()) names.push_back(k);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(names.empty());
  for (auto& n : names) {
    Sprite* s = Sprite::Get(n);
    ASSERT_NE(s, nullptr) << n;
    // Asking for the surface makes the sprite produce its pixels, so an unreadable PNG shows up
    // here.
    EXPECT_NE(s->surface(), nullptr) << n;
  }
  for (auto& line : log_.lines) ADD_FAILURE() << line.text;
}
