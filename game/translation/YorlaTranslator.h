#pragma once
#include <string>

#include "engine/object/Component.h"

namespace engine {
class Text;
class WorldText;
}  // namespace engine

/// Replaces the text on its object with its translation when it starts and whenever `overrideKey` changes. The key
/// is `overrideKey` when set, else the text in lower case; leading and trailing white space is not part of it. A
/// text without an entry is shown in lower case.
class YorlaTranslator : public engine::Component {
 public:
  /// The key to look up instead of the text itself; other code sets it after changing the text. Scene setting.
  std::string overrideKey;
  /// The object's world label, if any; it wins over the UI text. Found when the translator starts.
  engine::Ref<engine::WorldText> worldText;
  /// The object's UI text, if any. Found when the translator starts.
  engine::Ref<engine::Text> textUI;

  /// The key of a text shown as `text` under `overrideKey`.
  static std::string KeyOf(const std::string& text, const std::string& overrideKey);
  /// `text` with ASCII letters in lower case (other characters, Hangul included, unchanged).
  static std::string Lower(const std::string& text);

  /// Translates the world label, else the UI text; an object with neither is left alone.
  void Translate();
  /// For code and scene events: sets overrideKey (translated again at the next frame's sampling).
  void SetOverrideKey(const std::string& key) { overrideKey = key; }

  void Reflect(engine::Reflector& r) override;
  /// Finds the texts and watches overrideKey once per frame: its first value and every change translate.
  void Start() override;
};
