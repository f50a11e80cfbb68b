#include "engine/platform/FileCredentialStore.h"

#include <fcntl.h>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/platform/PrivateFiles.h"

namespace engine {
namespace fs = std::filesystem;

FileCredentialStore::FileCredentialStore(const fs::path& dir) : file_(dir / "credentials.json") {
  std::string why;
  if (!EnsurePrivateDirectory(dir, &why))
    Log::Warning("Credential file " + file_.string() + " cannot be kept (" + why + ")");
  Load();
}

void FileCredentialStore::MoveAside(const char* tag, const std::string& why) {
  const fs::path aside = MoveFileAside(file_, tag);
  Log::Warning("Credential file " + file_.string() + " " + why + "; moved it to " +
               (aside.empty() ? std::string("nowhere (move failed)") : aside.string()) +
               " and started with no credentials");
}

void FileCredentialStore::Load() {
  const PrivateFile file = OpenPrivateFile(file_, O_RDONLY, false, kMaxFileBytes);
  switch (file.state()) {
    case PrivateFile::State::Missing: return;  // first run: nothing stored yet
    case PrivateFile::State::Untrusted: MoveAside("untrusted", "is not used (" + file.problem() + ")"); return;
    case PrivateFile::State::TooLarge: MoveAside("corrupt", "is not used (" + file.problem() + ")"); return;
    case PrivateFile::State::Failed:
      Log::Warning("Credential file " + file_.string() + " cannot be read (" + file.problem() +
                   "); starting with no credentials");
      return;
    case PrivateFile::State::Open: break;
  }
  std::string text;
  const bool read = file.ReadAll(kMaxFileBytes, &text);
  nlohmann::json doc = read ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
  if (!doc.is_object()) {
    MoveAside("corrupt", "is unreadable");
    return;
  }
  for (auto& [key, value] : doc.items()) {
    if (value.is_string())
      values_[key] = value.get<std::string>();
    else
      Log::Warning("Credential '" + key + "' in " + file_.string() + " is not a text; it reads as absent");
  }
}

void FileCredentialStore::Save() {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, value] : values_)
    if (!volatileKeys_.count(key)) doc[key] = value;
  const std::string text = doc.dump();
  std::string why;
  if (text.size() > kMaxFileBytes)
    why = "the credentials would take " + std::to_string(text.size()) + " bytes, more than the file keeps";
  else if ((saved_ = WriteOwnerOnlyFileAtomically(file_, text, &why)))
    return;
  Log::Warning("Credential file " + file_.string() + " could not be written (" + why +
               "); the change lasts only this run");
}

void FileCredentialStore::Set(const std::string& key, const std::string& value) {
  // Every sign-in hands the same token over again: a synced rewrite of what the file holds would only cost time.
  if (const auto it = values_.find(key); saved_ && it != values_.end() && it->second == value) return;
  try {
    (void)nlohmann::json(value).dump();
    volatileKeys_.erase(key);
  } catch (const nlohmann::json::exception&) {
    volatileKeys_.insert(key);
    Log::Warning("Credential '" + key + "' is not UTF-8 text; it is kept only for this run");
  }
  values_[key] = value;
  Save();
}

std::optional<std::string> FileCredentialStore::Get(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace engine
