/*
 * Adds type checks, the size limit and all-or-nothing batches on top of a store's Find, Put and
 * Erase. The typed getters treat a value of another type like a missing key. Apply checks the text
 * sizes and passes the list to Commit, whose default first plays the changes through on a map and
 * only then performs them.
 */
#include "engine/platform/PreferenceStore.h"

#include "engine/log/Log.h"

namespace engine {

PreferenceBatch& PreferenceBatch::Append(const PreferenceBatch& other) {
  changes_.insert(changes_.end(), other.changes_.begin(), other.changes_.end());
  return *this;
}

// The type must match exactly: a stored float 2.0 read here gives defaultValue, not 2.
int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  const PreferenceValue* v = Find(key);
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const PreferenceValue* v = Find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const PreferenceValue* v = Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (value.size() > kMaxValueBytes) {
    Log::Warning("Preference '" + std::string(key) + "' was not stored: " + std::to_string(value.size()) +
                 " bytes is more than the store keeps");
    return;
  }
  Put(key, std::string(value));
}

bool PreferenceStore::Apply(const PreferenceBatch& batch, std::string* why) {
  for (const PreferenceChange& c : batch.Changes()) {
    const std::string* text = c.value ? std::get_if<std::string>(&*c.value) : nullptr;
    if (text && text->size() > kMaxValueBytes) {
      if (why) *why = "'" + c.key + "' would be " + std::to_string(text->size()) + " bytes, more than the store keeps";
      return false;
    }
  }
  // An empty batch succeeds without reaching Commit, so even a store that cannot write returns
  // true for it.
  if (batch.Empty()) return true;
  return Commit(batch.Changes(), why);
}

bool PreferenceStore::Commit(const std::vector<PreferenceChange>& changes, std::string* why) {
  // Whether a rename finds its new key free depends on the changes before it: try them on a copy of what they touch.
  std::unordered_map<std::string, bool> held;
  const auto holds = [&](const std::string& key) {
    auto it = held.find(key);
    return it != held.end() ? it->second : Find(key) != nullptr;
  };
  for (const PreferenceChange& c : changes) {
    if (c.renameTo) {
      if (holds(*c.renameTo)) {
        if (why) *why = "'" + *c.renameTo + "' already holds a value";
        return false;
      }
      // With A and B held, renaming B to C and then A to B passes, because the first step marks B
      // free. In the opposite order B is still held and the batch fails.
      held[*c.renameTo] = holds(c.key);
      held[c.key] = false;
    } else {
      held[c.key] = c.value.has_value();
    }
  }
  for (const PreferenceChange& c : changes) {
    if (c.renameTo) {
      // Renaming a key that holds nothing changes nothing and is no failure. The value is copied
      // first because Erase ends the pointer's validity.
      if (const PreferenceValue* v = Find(c.key)) {
        PreferenceValue moved = *v;
        Erase(c.key);
        Put(*c.renameTo, std::move(moved));
      }
    } else if (c.value) {
      Put(c.key, *c.value);
    } else {
      Erase(c.key);
    }
  }
  return true;
}

}  // namespace engine
