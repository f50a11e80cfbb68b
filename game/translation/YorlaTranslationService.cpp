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

void YorlaTranslationService::Initialize() {
  currentDictionary = dictionarySet ? dictionarySet->FindDictionaryOf(engine::Platform::Device().Language()) : nullptr;
}

void YorlaTranslationService::Awake() {
  if (!_instance)
    _instance.Reset(this);
  else
    engine::SceneManager::Instance().Destroy(this);
  Initialize();
}
