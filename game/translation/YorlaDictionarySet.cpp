/*
 * Finds a language's dictionary by walking the list in order, passing over empty slots.
 */
#include "game/translation/YorlaDictionarySet.h"

#include "engine/object/Reflect.h"
#include "game/translation/YorlaDictionary.h"

YORLA_TYPE(YorlaDictionarySet, engine::Asset, dictionaryList);

YorlaDictionary* YorlaDictionarySet::FindDictionaryOf(engine::SystemLanguage lang) const {
  for (YorlaDictionary* d : dictionaryList)
    if (d && d->language == lang) return d;
  return nullptr;
}
