#pragma once
#include <filesystem>
#include <map>
#include <set>

#include "engine/platform/CredentialStore.h"

namespace engine {

/// Credentials in `dir`/"credentials.json", a file only its owner can read (0600 from the moment it
/// exists; rewritten atomically on every Set that changes a value). Only a regular file of this user of at most
/// kMaxFileBytes is read (never through a link, never a FIFO or a device). A damaged or oversized file is logged and
/// moved aside as "credentials.json.corrupt-<unix time>", one that is not a plain file of this user as
/// "credentials.json.untrusted-<unix time>"; the store then starts empty. Main thread only.
class FileCredentialStore final : public CredentialStore {
 public:
  /// Id tokens are a few hundred bytes; anything near this is not ours.
  static constexpr size_t kMaxFileBytes = 16 * 1024;

  explicit FileCredentialStore(const std::filesystem::path& dir);

  void Set(const std::string& key, const std::string& value) override;
  std::optional<std::string> Get(const std::string& key) override;

  const std::filesystem::path& File() const { return file_; }

 private:
  void Load();
  void Save();
  void MoveAside(const char* tag, const std::string& why);

  std::filesystem::path file_;
  std::map<std::string, std::string> values_;
  // Values that cannot be written as JSON text (not UTF-8): kept for this run only.
  std::set<std::string> volatileKeys_;
  // False after a write failed: the same value set again is then written again.
  bool saved_ = true;
};

}  // namespace engine
