/*
 * Checks how texts are translated on screen: how a key is made from a text, which dictionary the
 * service picks, and what is shown when an entry, a dictionary or the service itself is missing.
 * The fixture sets the device language first; a test then starts the service, adds texts and runs
 * a frame, in which the translators do their work. The last test runs the data check on a small
 * folder instead and compares its error lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/object/DataCheck.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/render/WorldText.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/translation/YorlaDictionary.h"
#include "game/translation/YorlaDictionarySet.h"
#include "game/translation/YorlaTranslationService.h"
#include "game/translation/YorlaTranslator.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// A Korean device, a dictionary set with a Korean and an English dictionary, and a screen to put texts on.
class Translation : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Has to come before StartService(), because the service picks its dictionary by the device
    // language when it starts.
    Platform::Reset().device->SetLanguageOverride(SystemLanguage::Korean);
    auto& db = AssetDatabase::Instance();
    korean_ = db.Create<YorlaDictionary>("translation/ko");
    korean_->language = SystemLanguage::Korean;
    // "play" is listed twice on purpose: the second entry must never be shown, since the first one
    // of a key wins.
    korean_->keyContentPairs = {{"play", "플레이"}, {"shop", "상점"}, {"continue", "계속"}, {"play", "두 번째"}};
    auto* english = db.Create<YorlaDictionary>("translation/en");
    english->keyContentPairs = {{"play", "Play"}};
    set_ = db.Create<YorlaDictionarySet>("translation/dictionaries");
    // The English dictionary comes first, so the Korean one can be found only by its language and
    // not by its place in the list.
    set_->dictionaryList = {english, korean_};
    screen_ = engine_->scenes().CreateScene("Screen");
  }
  void TearDown() override {
    Platform::Reset();
    EngineTest::TearDown();
  }
  /// A UI text that translates itself.
  Text* MakeText(const std::string& text, const std::string& overrideKey = "") {
    Node* n = screen_->CreateRoot("Label");
    auto* t = n->AddComponent<Text>();
    t->text = text;
    n->AddComponent<YorlaTranslator>()->overrideKey = overrideKey;
    return t;
  }
  /// Builds a service from the set (the way a scene sets its field before the service is created).
  void StartService() {
    Node* n = screen_->CreateRoot("Service");
    // The node is off while the component is added, so the service does not wake before
    // dictionarySet is filled. Switching the node on then starts it with the set in place.
    n->SetActive(false);
    n->AddComponent<YorlaTranslationService>()->dictionarySet = set_;
    n->SetActive(true);
  }
  void Frame() { engine_->Step(kManualFrame); }

  YorlaDictionary* korean_ = nullptr;
  YorlaDictionarySet* set_ = nullptr;
  Scene* screen_ = nullptr;
};

// A key made from the text is trimmed and put in lower case, and spaces inside it stay. An
// override key keeps its capitals, and Korean letters pass through unchanged.
TEST(TranslatorKey, LowerCaseTrimmedOrTheOverrideKey) {
  struct Case {
    const char* text;
    const char* overrideKey;
    const char* key;
  } cases[] = {
      {"Play", "", "play"},
      {"  Shop \n", "", "shop"},
      {"RACE AGAIN", "", "race again"},
      {"Continue", "continue", "continue"},
      {"Whatever", "  Continue ", "Continue"},  // an override is only trimmed
      {"한국어 Text", "", "한국어 text"},
      {"", "", ""},
  };
  for (auto& c : cases) EXPECT_EQ(YorlaTranslator::KeyOf(c.text, c.overrideKey), c.key) << c.text;
}

TEST_F(Translation, ATextShowsTheFirstEntryOfItsKeyOrItselfInLowerCase) {
  StartService();
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Play", "플레이"},
      {"PLAY", "플레이"},
      {" Shop ", "상점"},
      {"Settings", "settings"},
      {"  Leaderboard  ", "  leaderboard  "},  // only the key is trimmed
  };
  std::vector<Text*> texts;
  for (auto& c : cases) texts.push_back(MakeText(c.text));
  Frame();
  // A text without an entry is put in lower case as a whole, outer spaces included, although its
  // key was trimmed for the lookup.
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->text, cases[i].shown) << cases[i].text;
}

TEST_F(Translation, SettingTheOverrideKeyTranslatesAgainInTheNextFrame) {
  StartService();
  Text* t = MakeText("Watch AD");
  Frame();
  EXPECT_EQ(t->text, "watch ad");
  // "continue" has an entry, so a translator that watched the text would show the Korean word
  // here. It stays as set until SetOverrideKey asks for a new translation.
  t->text = "Continue";
  Frame();
  EXPECT_EQ(t->text, "Continue");  // a change of text alone is not seen
  t->node().GetComponent<YorlaTranslator>()->SetOverrideKey("continue");
  Frame();
  EXPECT_EQ(t->text, "계속");
}

TEST_F(Translation, ACountStandsWhereTheLanguagePutsIt) {
  korean_->keyContentPairs.push_back({"{n} days", "{n}일"});
  korean_->keyContentPairs.push_back({"{n} of {n}", "{n}개 중 {n}"});
  StartService();
  // The first argument is the key to look up and the second the content used when there is no
  // entry. The number replaces each {n} of the chosen string, so a string with two of them shows
  // it twice.
  EXPECT_EQ(YorlaTranslationService::TranslateCount("{n} days", "{n} Days", 12), "12일");
  EXPECT_EQ(YorlaTranslationService::TranslateCount("{n} of {n}", "{n} of {n}", 3), "3개 중 3");
  EXPECT_EQ(YorlaTranslationService::TranslateCount("{n} day", "{n} Day", 1), "1 Day");  // no entry: the content
  // Neither an entry nor a place for the number: the content comes back as it is, capitals
  // included. The lower case seen on labels is not applied here.
  EXPECT_EQ(YorlaTranslationService::TranslateCount("full", "Full", 5), "Full");
}

TEST_F(Translation, AWorldLabelWinsOverTheUiTextAndANodeWithoutTextsIsLeftAlone) {
  StartService();
  Node* n = screen_->CreateRoot("Both");
  auto* label = n->AddComponent<WorldText>();
  label->text = "Shop";
  auto* text = n->AddComponent<Text>();
  text->text = "Play";
  n->AddComponent<YorlaTranslator>();
  screen_->CreateRoot("Bare")->AddComponent<YorlaTranslator>();
  Frame();
  EXPECT_EQ(label->text, "상점");
  // The UI text is not touched at all: it has an entry and would otherwise be translated, or at
  // least be in lower case.
  EXPECT_EQ(text->text, "Play");
}

TEST_F(Translation, WithoutADictionaryForTheLanguageEveryTextIsLowerCase) {
  // Replaces the fixture's Korean before the service starts. Neither dictionary in the set is for
  // Japanese, so the service ends up with none.
  Platform::Reset().device->SetLanguageOverride(SystemLanguage::Japanese);
  StartService();
  EXPECT_EQ(YorlaTranslationService::Instance()->currentDictionary, nullptr);
  Text* t = MakeText("Play");
  Frame();
  EXPECT_EQ(t->text, "play");
  EXPECT_EQ(YorlaTranslationService::Translate("play", "play"), "play");
}

TEST_F(Translation, ASecondServiceRemovesItselfAndTheFirstDictionaryStays) {
  StartService();
  YorlaTranslationService* first = YorlaTranslationService::Instance();
  // The device language changes between the two services. If the second one took over, it would no
  // longer pick the Korean dictionary and "Shop" would not come out in Korean.
  Platform::Reset().device->SetLanguageOverride(SystemLanguage::English);
  Scene* later = engine_->scenes().CreateScene("Later");
  Node* n = later->CreateRoot("Service");
  n->SetActive(false);
  auto* second = n->AddComponent<YorlaTranslationService>();
  second->dictionarySet = set_;
  // The second service is destroyed during the test, so its raw pointer must not be used
  // afterwards. The Ref can still be asked and turns false once the component is gone.
  Ref<YorlaTranslationService> secondRef(second);
  n->SetActive(true);
  Text* t = MakeText("Shop");
  Frame();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(YorlaTranslationService::Instance(), first);
  EXPECT_EQ(t->text, "상점");
}

TEST_F(Translation, WithoutAServiceTheContentIsKept) {
  EXPECT_EQ(YorlaTranslationService::Instance(), nullptr);
  EXPECT_EQ(YorlaTranslationService::Translate("play", "play"), "play");
  Text* t = MakeText("Play");
  Frame();
  // The translator still does its part without a service: the label is put in lower case.
  EXPECT_EQ(t->text, "play");
}

/// The data check over a small data folder: a scene and a prefab with translators, and two dictionaries.
TEST_F(Translation, TheDataCheckNamesEveryKeyMissingFromADictionary) {
  // The two strings are joined at compile time into the folder's path, and the 1 replaces a value
  // that is already set. The variable is removed right after the check, before the comparison, so
  // later tests do not read this folder.
  setenv("YORLA_DATA", YORLA_TEST_DATA_DIR "/translation", 1);
  std::vector<std::string> errors = CheckData();
  unsetenv("YORLA_DATA");
  // Sorting makes the comparison independent of the order in which the check visits files and
  // dictionaries. The expected lines below have to be kept in sorted order too.
  std::sort(errors.begin(), errors.end());
  // A key gives one line for each dictionary that lacks it: "quit" is missing from both and
  // "close" only from the Korean one. A translator without a text has no key to look up and gets a
  // line of its own.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "translation/prefabs/ui/close.json: Close: the translator key \"close\" has no entry in the "
                        "Korean dictionary (translation/ko)",
                        "translation/scenes/Menu.json: Canvas/Bare: a YorlaTranslator on a node without a text",
                        "translation/scenes/Menu.json: Canvas/Quit: the translator key \"quit\" has no entry in the "
                        "English dictionary (translation/en)",
                        "translation/scenes/Menu.json: Canvas/Quit: the translator key \"quit\" has no entry in the "
                        "Korean dictionary (translation/ko)",
                    }));
}

}  // namespace
