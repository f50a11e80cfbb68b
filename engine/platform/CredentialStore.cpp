/*
 * Chooses where credentials live: the keyring if it is available at the time of the call,
 * otherwise a file store given `dir`.
 */
#include "engine/platform/CredentialStore.h"

#include "engine/log/Log.h"
#include "engine/platform/FileCredentialStore.h"
#include "engine/platform/LibsecretCredentialStore.h"

namespace engine {

std::optional<std::string> MemoryCredentialStore::Get(const std::string& key) {
  // find, unlike operator[], adds no empty entry for a missing key.
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::unique_ptr<CredentialStore> MakeCredentialStore(const std::filesystem::path& dir) {
  if (LibsecretCredentialStore::Available()) {
    Log::Info("Credential store :: keyring");
    return std::make_unique<LibsecretCredentialStore>();
  }
  auto store = std::make_unique<FileCredentialStore>(dir);
  Log::Info("Credential store :: file " + store->File().string());
  return store;
}

}  // namespace engine
