#include "engine/platform/FileCredentialStore.h"

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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

void FileCredentialStore::Load() {
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) return;  // first run: nothing stored yet
  if (st.st_mode & (S_IRWXG | S_IRWXO)) {
    ::chmod(file_.c_str(), 0600);
    Log::Warning("Credential file " + file_.string() + " was open to other users; made it owner-only");
  }
  std::ifstream in(file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!in || !doc.is_object()) {
    in.close();
    const fs::path aside = MoveCorruptFileAside(file_);
    Log::Warning("Credential file " + file_.string() + " is unreadable; moved it to " +
                 (aside.empty() ? std::string("nowhere (move failed)") : aside.string()) +
                 " and started with no credentials");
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
  std::string why;
  if (!WriteOwnerOnlyFileAtomically(file_, doc.dump(), &why))
    Log::Warning("Credential file " + file_.string() + " could not be written (" + why +
                 "); the change lasts only this run");
}

void FileCredentialStore::Set(const std::string& key, const std::string& value) {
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
