#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace engine {

/// One stored preference: an int, a float or a text.
using PreferenceValue = std::variant<int, float, std::string>;

/// Hash that lets a map keyed by std::string be searched with a string_view (no allocation per read).
struct PreferenceKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using PreferenceMap = std::unordered_map<std::string, PreferenceValue, PreferenceKeyHash, std::equal_to<>>;

/// Ints, floats and texts under text keys, kept across launches. Main thread only.
/// A key holds one value of one type: setting it under another type replaces it, and reading it as
/// another type than the stored one gives the caller's default.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  void SetInt(std::string_view key, int value) { Put(key, value); }
  void SetFloat(std::string_view key, float value) { Put(key, value); }
  void SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

  /// True when the key holds a value of any type.
  bool HasKey(std::string_view key) const { return Find(key) != nullptr; }
  void DeleteKey(std::string_view key) { Erase(key); }
  void DeleteAll() { EraseAll(); }

 protected:
  /// The stored value, or null; the pointer is valid until the next change of the store.
  virtual const PreferenceValue* Find(std::string_view key) const = 0;
  virtual void Put(std::string_view key, PreferenceValue value) = 0;
  virtual void Erase(std::string_view key) = 0;
  virtual void EraseAll() = 0;
};

}  // namespace engine
