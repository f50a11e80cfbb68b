#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/object/Serializer.h"
#include "engine/platform/DeviceInfo.h"

/// Languages are written by name in the dictionaries ("Korean"), in the enumeration's order.
template <>
struct engine::EnumNames<engine::SystemLanguage> {
  static constexpr std::array<const char*, 8> names = {"English", "Korean", "Japanese", "Chinese",
                                                       "German",  "French", "Spanish",  "Unknown"};
};

/// One entry of a dictionary: the key a translator looks up and the text shown for it.
struct KeyContentPair {
  std::string key;
  std::string content;
  void Reflect(engine::Reflector& r);
};

/// The texts of one language (a configuration asset).
class YorlaDictionary : public engine::Asset {
 public:
  engine::SystemLanguage language = engine::SystemLanguage::English;
  std::vector<KeyContentPair> keyContentPairs;

  /// The content of the first pair whose key equals `key` exactly (case-sensitive); null when none does.
  const std::string* FindContentOrNull(std::string_view key) const;

  void Reflect(engine::Reflector& r) override;
};
