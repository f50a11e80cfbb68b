#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

/// One stored preference: an int, a float or a text.
using PreferenceValue = std::variant<int, float, std::string>;

/// Hash that lets a map keyed by std::string be searched with a string_view (no allocation per read).
struct PreferenceKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using PreferenceMap = std::unordered_map<std::string, PreferenceValue, PreferenceKeyHash, std::equal_to<>>;

/// One change of a batch: a value to set, none to delete the key, or a new name for what the key holds.
struct PreferenceChange {
  std::string key;
  std::optional<PreferenceValue> value;
  /// A rename: whatever `key` holds, readable or not, moves to this key, which must hold nothing (else the batch
  /// fails); `key` holds nothing afterwards. `value` is unused then.
  std::optional<std::string> renameTo;
};

/// Changes that are written together or not at all (PreferenceStore::Apply), in the order they were added.
class PreferenceBatch {
 public:
  PreferenceBatch& SetInt(std::string_view key, int value) { return Add(key, value); }
  PreferenceBatch& SetFloat(std::string_view key, float value) { return Add(key, value); }
  PreferenceBatch& SetString(std::string_view key, std::string_view value) { return Add(key, std::string(value)); }
  PreferenceBatch& DeleteKey(std::string_view key) { return Add(key, std::nullopt); }
  /// Moves what `from` holds, even a value that reads as absent (HoldsUnreadable), to `to`, which must hold nothing.
  PreferenceBatch& RenameKey(std::string_view from, std::string_view to) {
    changes_.push_back({std::string(from), std::nullopt, std::string(to)});
    return *this;
  }
  /// Appends every change of `other`.
  PreferenceBatch& Append(const PreferenceBatch& other);

  const std::vector<PreferenceChange>& Changes() const { return changes_; }
  bool Empty() const { return changes_.empty(); }

 private:
  PreferenceBatch& Add(std::string_view key, std::optional<PreferenceValue> value) {
    changes_.push_back({std::string(key), std::move(value), std::nullopt});
    return *this;
  }
  std::vector<PreferenceChange> changes_;
};

/// Ints, floats and texts under text keys, kept across launches. Main thread only.
/// A key holds one value of one type: setting it under another type replaces it, and reading it as
/// another type than the stored one gives the caller's default.
class PreferenceStore {
 public:
  /// The largest text a store keeps (bytes). A larger one is refused when written and reads as absent when found
  /// in a stored file, so a planted value cannot make the game read without end.
  static constexpr size_t kMaxValueBytes = 4 * 1024 * 1024;

  virtual ~PreferenceStore() = default;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  // Single changes, for settings: a store that cannot write one says so in the log and keeps it for this run.
  void SetInt(std::string_view key, int value) { Put(key, value); }
  void SetFloat(std::string_view key, float value) { Put(key, value); }
  /// A text over kMaxValueBytes is not stored (with a Warning).
  void SetString(std::string_view key, std::string_view value);

  /// Writes every change of `batch` as one transaction: afterwards, and after a crash or a power cut at any moment,
  /// either all of them hold or none does. False when the store cannot keep them (a failed write, a read-only or
  /// memory-only store, a text over kMaxValueBytes): nothing is changed then, not even for this run, and `why`
  /// says what went wrong. Never logs: the caller says in its own line what the failure means.
  bool Apply(const PreferenceBatch& batch, std::string* why = nullptr);

  /// True when the key holds a value of any type.
  bool HasKey(std::string_view key) const { return Find(key) != nullptr; }
  /// True when something is stored under the key that reads as absent (a text over kMaxValueBytes, a value of no
  /// known type found in the file). It stays stored until the key is written, deleted or renamed.
  virtual bool HoldsUnreadable(std::string_view) const { return false; }
  void DeleteKey(std::string_view key) { Erase(key); }
  void DeleteAll() { EraseAll(); }

 protected:
  /// The stored value, or null; the pointer is valid until the next change of the store.
  virtual const PreferenceValue* Find(std::string_view key) const = 0;
  virtual void Put(std::string_view key, PreferenceValue value) = 0;
  virtual void Erase(std::string_view key) = 0;
  virtual void EraseAll() = 0;
  /// Applies `changes` in order, all or none (see Apply); texts are within kMaxValueBytes. The default applies them
  /// one by one through Put and Erase and succeeds, which suits a store in memory that cannot fail half-way (a
  /// rename onto a key that holds a value fails before anything is changed).
  virtual bool Commit(const std::vector<PreferenceChange>& changes, std::string* why);
};

}  // namespace engine
