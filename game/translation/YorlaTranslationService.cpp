/*
 * Looks up translations for the whole app through one registered service. Awake registers it and
 * Initialize picks the dictionary; the static Translate then reads both, so a call made before
 * that returns the fallback text it was given.
 */
#include "game/translation/YorlaTranslationService.h"

#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/Platform.h"
#include "game/translation/YorlaDictionary.h"
#include "game/translation/YorlaDictionarySet.h"

YORLA_TYPE(YorlaTranslationService, engine::Component, dictionarySet);

engine::Ref<YorlaTranslationService> YorlaTranslationService::_instance;

YorlaTranslationService* YorlaTranslationService::Instance() { return _instance.get(); }

std::string YorlaTranslationService::Translate(const std::string& key, const std::string& content) {
  YorlaTranslationService* service = _instance.get();
  if (!service || !service->currentDictionary) return content;
  const std::string* found = service->currentDictionary->FindContentOrNull(key);
  return found ? *found : content;
}

std::string YorlaTranslationService::TranslateCount(const std::string& key, const std::string& content, long long n) {
  std::string text = Translate(key, content);
  const std::string number = std::to_string(n);
  // The search resumes behind the inserted number: with 15, "{n} of {n}" becomes "15 of 15".
  for (size_t at = text.find("{n}"); at != std::string::npos; at = text.find("{n}", at + number.size()))
    text.replace(at, 3, number);
  return text;
}

void YorlaTranslationService::Initialize() {
  currentDictionary = dictionarySet ? dictionarySet->FindDictionaryOf(engine::Platform::Device().Language()) : nullptr;
}

void YorlaTranslationService::Awake() {
  // The reference empties when its service is destroyed, so a later one can register.
  if (!_instance)
    _instance.Reset(this);
  else
    engine::SceneManager::Instance().Destroy(this);
  Initialize();
}
