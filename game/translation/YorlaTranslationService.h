#pragma once
#include <string>

#include "engine/object/Component.h"

class YorlaDictionary;
class YorlaDictionarySet;

/// Chooses the dictionary of the device's language once, when it is created, and translates keys with it. One per
/// app, in the scene that stays loaded: a second one (a later scene's) removes itself and the first one stays.
class YorlaTranslationService : public engine::Component {
 public:
  /// The service in use; null until one was created, and again once it is destroyed.
  static YorlaTranslationService* Instance();

  /// Scene setting.
  YorlaDictionarySet* dictionarySet = nullptr;
  /// The dictionary of the device's language; null when the set has none for it.
  YorlaDictionary* currentDictionary = nullptr;

  /// The entry for `key` in the current dictionary; `content` when there is no service, no current dictionary or
  /// no entry.
  static std::string Translate(const std::string& key, const std::string& content);
  /// Translate(key, content) with every "{n}" replaced by `n`: each language puts the number where its words want it
  /// ("{n} Days", "{n}일").
  static std::string TranslateCount(const std::string& key, const std::string& content, long long n);

  /// Picks currentDictionary for the device's language (the platform's device information).
  void Initialize();

  void Reflect(engine::Reflector& r) override;
  /// Registers itself when no service is registered, else destroys itself; initializes in both cases.
  void Awake() override;

 private:
  static engine::Ref<YorlaTranslationService> _instance;
};
