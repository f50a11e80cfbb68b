#include "game/network/RequestLog.h"

#include <utility>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "game/network/OutsideText.h"

namespace YorlaAPI {
namespace {

engine::PreferenceStore& Prefs() { return engine::Platform::Prefs(); }

// The first of `base`, `base_2`, `base_3`, ... that holds nothing, not even a value too large to read (with `base`
// itself skipped when `baseFirst` is false); `found` tells whether one of them already holds `text`.
std::string FreeKey(const std::string& base, bool baseFirst, const std::string& text, bool* found) {
  *found = false;
  for (int n = baseFirst ? 1 : 2;; ++n) {
    const std::string key = n == 1 ? base : base + "_" + std::to_string(n);
    if (!Prefs().HasKey(key) && !Prefs().HoldsUnreadable(key)) return key;
    if (Prefs().HasKey(key) && Prefs().GetString(key) == text) {
      *found = true;
      return key;
    }
  }
}

// Keeps what `key` holds, which cannot be read, under the first free key from `aside` on: a value the store cannot
// even hand over (too large) moves there whole, a text is copied unless a copy is already kept. The key, or empty.
std::string KeepAside(const std::string& key, const std::string& text, const std::string& aside, bool asideFirst,
                      engine::PreferenceBatch& batch) {
  bool kept = false;
  if (Prefs().HoldsUnreadable(key)) {
    const std::string to = FreeKey(aside, asideFirst, "", &kept);
    batch.RenameKey(key, to);
    return to;
  }
  const std::string to = FreeKey(aside, asideFirst, text, &kept);
  if (kept) return {};
  batch.SetString(to, text);
  return to;
}

nlohmann::ordered_json RefusedRow(const ProxyLog& entry, long status, const std::string& body) {
  nlohmann::ordered_json row;
  row["requestType"] = static_cast<int>(entry.requestType);
  row["url"] = entry.url;
  row["formAsJson"] = entry.formAsJson;
  row["status"] = status;
  row["answer"] = ClipText(body);
  row["answerBytes"] = body.size();
  return row;
}

}  // namespace

const RequestLog::Stored& RequestLog::Read() {
  std::string text = Prefs().GetString(kLogKey);
  if (!cached_ || text != cache_.text) {
    cache_.list = ParseProxyLogList(text, &cache_.intact);
    cache_.text = std::move(text);
    cached_ = true;
  }
  // A log too large to read reads as none, but it is somebody's entries all the same.
  if (cache_.text.empty() && Prefs().HoldsUnreadable(kLogKey)) cache_.intact = false;
  const int sent = Prefs().GetInt(kSentKey, 0);
  if (sent < 0 || static_cast<std::size_t>(sent) > cache_.list.size()) {
    // Sending an entry twice is better than losing one.
    engine::Log::Warning("Request log: \"" + std::string(kSentKey) + "\" is " + std::to_string(sent) + " for " +
                         std::to_string(cache_.list.size()) + " entries; every entry counts as not yet sent");
    cache_.sent = 0;
  } else {
    cache_.sent = static_cast<std::size_t>(sent);
  }
  return cache_;
}

std::vector<ProxyLog> RequestLog::Pending(bool* intact) {
  const Stored& s = Read();
  if (intact) *intact = s.intact;
  return std::vector<ProxyLog>(s.list.begin() + static_cast<std::ptrdiff_t>(s.sent), s.list.end());
}

std::optional<ProxyLog> RequestLog::Head() {
  const Stored& s = Read();
  if (s.sent >= s.list.size()) return std::nullopt;
  return s.list[s.sent];
}

std::size_t RequestLog::PendingCount() {
  const Stored& s = Read();
  return s.list.size() - s.sent;
}

void RequestLog::Rewrite(const Stored& s, const std::vector<ProxyLog>& rest, engine::PreferenceBatch& batch) {
  if (!s.intact) keptUnreadableAt_ = KeepAside(kLogKey, s.text, kUnreadableKey, true, batch);
  batch.SetString(kLogKey, rest.empty() ? std::string() : ProxyLogListToJson(rest));
  if (Prefs().HasKey(kSentKey)) batch.DeleteKey(kSentKey);
}

void RequestLog::MarkHeadDone(const Stored& s, engine::PreferenceBatch& batch) {
  if (s.sent + 1 < s.list.size())
    batch.SetInt(kSentKey, static_cast<int>(s.sent + 1));
  else
    Rewrite(s, {}, batch);  // the last one: the log is empty again
}

bool RequestLog::IsHead(const Stored& s, const ProxyLog& entry, std::string* why) const {
  if (s.sent < s.list.size() && s.list[s.sent] == entry) return true;
  if (why) *why = "the stored log no longer starts with " + entry.url;
  return false;
}

bool RequestLog::Commit(const engine::PreferenceBatch& batch, std::string* why) {
  const std::string keptAt = std::exchange(keptUnreadableAt_, {});
  if (!Prefs().Apply(batch, why)) return false;
  if (!keptAt.empty()) engine::Log::Warning("Request log: the unreadable text is kept under \"" + keptAt + "\"");
  return true;
}

bool RequestLog::Append(const ProxyLog& entry, const engine::PreferenceBatch& more, std::string* why) {
  const Stored& s = Read();
  std::vector<ProxyLog> rest(s.list.begin() + static_cast<std::ptrdiff_t>(s.sent), s.list.end());
  rest.push_back(entry);
  engine::PreferenceBatch batch;
  batch.Append(more);
  Rewrite(s, rest, batch);
  return Commit(batch, why);
}

bool RequestLog::Answered(const ProxyLog& entry, std::string* why) {
  const Stored& s = Read();
  if (!IsHead(s, entry, why)) return false;
  engine::PreferenceBatch batch;
  MarkHeadDone(s, batch);
  return Commit(batch, why);
}

bool RequestLog::Refused(const ProxyLog& entry, long status, const std::string& body, std::string* why) {
  const Stored& s = Read();
  if (!IsHead(s, entry, why)) return false;
  engine::PreferenceBatch batch;
  const std::string refusedText = Prefs().GetString(kRefusedKey);
  // Ours is {"list": [rows of plain values]}: anything deeper is not ours to parse and write back.
  auto refused = JsonNestingDepth(refusedText) <= 3 ? nlohmann::ordered_json::parse(refusedText, nullptr, false)
                                                    : nlohmann::ordered_json();
  const bool readable = refused.is_object() && refused.contains("list") && refused["list"].is_array();
  const auto row = RefusedRow(entry, status, body);
  if ((!refusedText.empty() &&
       (!readable || refusedText.size() + row.dump().size() > engine::PreferenceStore::kMaxValueBytes / 2)) ||
      Prefs().HoldsUnreadable(kRefusedKey)) {
    // Full, or not ours to extend: it moves on whole, and a fresh list starts.
    KeepAside(kRefusedKey, refusedText, kRefusedKey, false, batch);
    refused = nlohmann::ordered_json::object();
  }
  if (!refused.is_object() || !refused.contains("list") || !refused["list"].is_array())
    refused = nlohmann::ordered_json{{"list", nlohmann::ordered_json::array()}};
  refused["list"].push_back(row);
  batch.SetString(kRefusedKey, refused.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  MarkHeadDone(s, batch);
  return Commit(batch, why);
}

bool RequestLog::Compact(std::string* why) {
  const Stored& s = Read();
  if (s.sent == 0 && s.intact) return true;
  engine::PreferenceBatch batch;
  Rewrite(s, std::vector<ProxyLog>(s.list.begin() + static_cast<std::ptrdiff_t>(s.sent), s.list.end()), batch);
  return Commit(batch, why);
}

}  // namespace YorlaAPI
