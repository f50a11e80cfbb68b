/*
 * Holds preferences in a hash map behind the base class's hooks, with a switch that makes batch
 * commits fail. Single changes reach the map through Put and Erase, so the switch does not stop
 * them.
 */
#include "engine/platform/MemoryPreferenceStore.h"

namespace engine {

const PreferenceValue* MemoryPreferenceStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void MemoryPreferenceStore::Put(std::string_view key, PreferenceValue value) {
  auto it = values_.find(key);
  if (it != values_.end())
    it->second = std::move(value);
  else
    values_.emplace(std::string(key), std::move(value));
}

void MemoryPreferenceStore::Erase(std::string_view key) {
  // Erased by iterator, since unordered_map::erase accepts no string_view key before C++23.
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

}  // namespace engine

namespace engine {

bool MemoryPreferenceStore::Commit(const std::vector<PreferenceChange>& changes, std::string* why) {
  if (failCommits_) {
    if (why) *why = "the store refuses writes";
    return false;
  }
  return PreferenceStore::Commit(changes, why);
}

}  // namespace engine
