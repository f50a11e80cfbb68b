#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

/// Protected storage for secrets such as the id token of the signed-in account. Values never appear in a
/// log line. Main thread only.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  /// Stores `value` under `key`, replacing what was there.
  virtual void Set(const std::string& key, const std::string& value) = 0;
  /// The value under `key`, or nothing.
  virtual std::optional<std::string> Get(const std::string& key) = 0;
};

/// Keeps values for the life of the object: for tests.
class MemoryCredentialStore final : public CredentialStore {
 public:
  void Set(const std::string& key, const std::string& value) override { values_[key] = value; }
  std::optional<std::string> Get(const std::string& key) override;

 private:
  std::map<std::string, std::string> values_;
};

/// The desktop keyring (Secret Service) when a session bus offers one, else an owner-only file in `dir`.
/// Logs which one it chose.
std::unique_ptr<CredentialStore> MakeCredentialStore(const std::filesystem::path& dir);

}  // namespace engine
