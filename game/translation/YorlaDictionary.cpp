/*
 * Finds a key by walking the pairs in order; the returned pointer aims into keyContentPairs and
 * must not be kept across changes to it.
 */
#include "game/translation/YorlaDictionary.h"

#include "engine/object/Reflect.h"

YORLA_STRUCT(KeyContentPair, key, content);
YORLA_TYPE(YorlaDictionary, engine::Asset, language, keyContentPairs);

const std::string* YorlaDictionary::FindContentOrNull(std::string_view key) const {
  for (const auto& pair : keyContentPairs)
    if (pair.key == key) return &pair.content;
  return nullptr;
}
