#pragma once
#include "engine/platform/PreferenceStore.h"

namespace engine {

/// A preference store that lives only as long as the object: for tests, and the fallback when no file
/// can be opened.
class MemoryPreferenceStore final : public PreferenceStore {
 public:
  MemoryPreferenceStore() = default;
  explicit MemoryPreferenceStore(PreferenceMap values) : values_(std::move(values)) {}

  const PreferenceMap& Values() const { return values_; }
  /// While on, every Apply fails and changes nothing, as on a disk that refuses writes (tests).
  void FailCommits(bool on) { failCommits_ = on; }

 protected:
  const PreferenceValue* Find(std::string_view key) const override;
  void Put(std::string_view key, PreferenceValue value) override;
  void Erase(std::string_view key) override;
  void EraseAll() override { values_.clear(); }
  bool Commit(const std::vector<PreferenceChange>& changes, std::string* why) override;

 private:
  PreferenceMap values_;
  bool failCommits_ = false;
};

}  // namespace engine
