#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/PreferenceStore.h"
#include "game/network/ProxyRequest.h"

namespace YorlaAPI {

/// The request log in the preference store: requests answered on the device, oldest first, waiting to be repeated
/// to the server. An entry leaves it only once the server has answered it.
///
/// Keys: "log" holds the entries as {"list": [...]}, the format every version of the game reads. "log_sent" counts
/// the entries at the head of "log" that the server has already answered, so an upload marks each answer with one
/// small write instead of rewriting the whole log; that head is folded out of "log" at the next append and when an
/// upload ends. Entries the server refused go to "log_refused" with its answer (a full list moves on to
/// "log_refused_2", "log_refused_3", ...). A stored text that cannot be read whole is kept, in the same transaction
/// that writes "log" again, under "log_unreadable", then "log_unreadable_2", "log_unreadable_3", ...; one too large
/// for the store to read (which reads as no log) moves there whole.
///
/// Each change is one transaction of the store: a method that returns false changed nothing and says why. Main
/// thread only; reads the store through Platform::Prefs().
class RequestLog {
 public:
  static constexpr const char* kLogKey = "log";
  static constexpr const char* kSentKey = "log_sent";
  static constexpr const char* kRefusedKey = "log_refused";
  static constexpr const char* kUnreadableKey = "log_unreadable";

  /// Entries the server has not answered yet, oldest first (what could not be read left out; `intact`, when given,
  /// is set false then). Changes nothing.
  std::vector<ProxyLog> Pending(bool* intact = nullptr);
  /// The oldest entry the server has not answered, if any; and how many wait (both without copying the log).
  std::optional<ProxyLog> Head();
  std::size_t PendingCount();
  /// Adds `entry` after the pending ones, in one transaction with `more` (the state the request changed).
  bool Append(const ProxyLog& entry, const engine::PreferenceBatch& more, std::string* why);
  /// The server accepted `entry`, which must be the oldest pending one: it leaves the log.
  bool Answered(const ProxyLog& entry, std::string* why);
  /// The server refused `entry`, the oldest pending one, with `status` and `body`: it moves to "log_refused" with
  /// the status and the answer (cut to a few KB, its full length stated).
  bool Refused(const ProxyLog& entry, long status, const std::string& body, std::string* why);
  /// Folds the answered head out of "log", and sets an unreadable stored text aside, leaving only the pending
  /// entries that can be read; nothing to do when there is neither.
  bool Compact(std::string* why);

 private:
  struct Stored {
    std::string text;
    std::vector<ProxyLog> list;
    bool intact = true;
    /// Entries at the head of `list` already answered.
    std::size_t sent = 0;
  };
  const Stored& Read();
  /// False (with `why`) unless `entry` is the oldest pending one.
  bool IsHead(const Stored& s, const ProxyLog& entry, std::string* why) const;
  /// Adds to `batch` the writing of `rest` as the whole log (and the keeping of an unreadable text).
  void Rewrite(const Stored& s, const std::vector<ProxyLog>& rest, engine::PreferenceBatch& batch);
  /// Adds to `batch` the answered head growing by one.
  void MarkHeadDone(const Stored& s, engine::PreferenceBatch& batch);
  bool Commit(const engine::PreferenceBatch& batch, std::string* why);

  // The parse of the last text read, reused while the stored text is the same.
  Stored cache_;
  bool cached_ = false;
  // Where the batch being built keeps an unreadable text, said in the log once it is written.
  std::string keptUnreadableAt_;
};

}  // namespace YorlaAPI
