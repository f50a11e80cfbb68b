/*
 * Swaps a label's text for its translation, and adds two data checks that find missing entries. At
 * run time Start finds the label and watches overrideKey, and each value seen runs Translate,
 * which asks YorlaTranslationService with the key from KeyOf. The checks build their keys with the
 * same KeyOf, so a change to the key's form reaches both the lookup and the checks.
 */
#include "game/translation/YorlaTranslator.h"

#include <set>

#include "engine/object/DataCheck.h"
#include "engine/object/Reflect.h"
#include "engine/render/WorldText.h"
#include "engine/rx/FrameStreams.h"
#include "engine/ui/Text.h"
#include "game/core/Wiring.h"
#include "game/translation/YorlaDictionary.h"
#include "game/translation/YorlaTranslationService.h"

YORLA_TYPE(YorlaTranslator, engine::Component, overrideKey).Method("SetOverrideKey", &YorlaTranslator::SetOverrideKey);

namespace {
// Plain comparisons accept the negative char values that UTF-8 bytes can have, which std::isspace
// does not.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string Trim(const std::string& s) {
  // A text of nothing but white space leaves b equal to e and yields an empty string.
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}
}  // namespace

std::string YorlaTranslator::Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string YorlaTranslator::KeyOf(const std::string& text, const std::string& overrideKey) {
  // An override is trimmed but keeps its case, so it must be spelled as in the dictionary: " Play
  // " gives "play" as a text but "Play" as an override.
  return Trim(overrideKey.empty() ? Lower(text) : overrideKey);
}

void YorlaTranslator::Translate() {
  std::string* text = nullptr;
  if (auto* w = worldText.get())
    text = &w->text;
  else if (auto* t = textUI.get())
    text = &t->text;
  if (!text) return;
  // The fallback is lowered but not trimmed, so " Play " without an entry is shown as " play ".
  const std::string content = Lower(*text);
  *text = YorlaTranslationService::Translate(KeyOf(*text, overrideKey), content);
}

void YorlaTranslator::Start() {
  worldText.Reset(GetComponent<engine::WorldText>());
  textUI.Reset(GetComponent<engine::Text>());
  // Changing the text alone does not translate it again; the watch compares overrideKey.
  AddDisposable(engine::rx::EveryValueChanged([this] { return overrideKey; }).Subscribe([this](const std::string&) {
    Translate();
  }));
}

namespace {
// The data check's rule: every translator's key has an entry in every dictionary, so no language shows an
// untranslated text in lower case.
std::vector<const YorlaDictionary*> Dictionaries() {
  std::vector<const YorlaDictionary*> dictionaries;
  // Covers the dictionaries loaded at this moment; with none loaded, the checks report no missing
  // entries.
  for (engine::Asset* a : engine::AssetDatabase::Instance().Loaded())
    if (auto* d = dynamic_cast<const YorlaDictionary*>(a)) dictionaries.push_back(d);
  return dictionaries;
}

void CheckTranslatorKeys(const std::string& file, const std::vector<engine::Node*>& roots,
                         std::vector<std::string>& errors) {
  const std::vector<const YorlaDictionary*> dictionaries = Dictionaries();
  for (engine::Node* root : roots)
    for (YorlaTranslator* tr : root->GetComponentsInChildren<YorlaTranslator>(true)) {
      const engine::Node& n = tr->node();
      const std::string* text = nullptr;
      if (auto* w = n.GetComponent<engine::WorldText>())
        text = &w->text;
      else if (auto* t = n.GetComponent<engine::Text>())
        text = &t->text;
      if (!text) {
        errors.push_back(file + ": " + n.Path() + ": a YorlaTranslator on a node without a text");
        continue;
      }
      const std::string key = YorlaTranslator::KeyOf(*text, tr->overrideKey);
      if (key.empty()) continue;
      for (const YorlaDictionary* d : dictionaries)
        if (!d->FindContentOrNull(key))
          errors.push_back(file + ": " + n.Path() + ": the translator key \"" + key + "\" has no entry in the " +
                           engine::LanguageName(d->language) + " dictionary (" + d->assetPath + ")");
    }
}

// And every caption a component writes in code, once per component type, dictionary and key.
void CheckCaptions(const std::vector<engine::DataScene>& scenes, std::vector<std::string>& errors) {
  std::set<std::string> told;
  for (const engine::DataScene& scene : scenes)
    for (engine::Node* root : scene.roots)
      for (engine::Component* c : root->GetComponentsInChildren<engine::Component>(true))
        for (const std::string& caption : Wiring::Of(*c).captions) {
          const std::string key = YorlaTranslator::KeyOf(caption, "");
          // The insert runs after a failed lookup and succeeds once per combination, so a
          // component type used in ten scenes gives one error per dictionary and key, naming the
          // place met first.
          for (const YorlaDictionary* d : Dictionaries())
            if (!d->FindContentOrNull(key) && told.insert(c->TypeName() + "|" + d->assetPath + "|" + key).second)
              errors.push_back(scene.file + ": " + c->node().Path() + ": " + c->TypeName() + " writes the caption \"" +
                               caption + "\", whose key \"" + key + "\" has no entry in the " +
                               engine::LanguageName(d->language) + " dictionary (" + d->assetPath + ")");
        }
}

// The comma expression registers the rule during static initialisation; the constant's own value
// carries no meaning.
[[maybe_unused]] const bool kTranslatorRule = (engine::AddDataRule(CheckTranslatorKeys), true);
[[maybe_unused]] const bool kCaptionRule = (engine::AddSceneSetRule(CheckCaptions), true);
}  // namespace
