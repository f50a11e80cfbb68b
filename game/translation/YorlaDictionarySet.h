#pragma once
#include <vector>

#include "engine/object/Asset.h"
#include "engine/platform/DeviceInfo.h"

class YorlaDictionary;

/// The dictionaries of every language the game speaks (a configuration asset).
class YorlaDictionarySet : public engine::Asset {
 public:
  std::vector<YorlaDictionary*> dictionaryList;

  /// The first dictionary of `lang`; null when there is none.
  YorlaDictionary* FindDictionaryOf(engine::SystemLanguage lang) const;

  void Reflect(engine::Reflector& r) override;
};
