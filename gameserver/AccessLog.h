#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace gameserver {

/// One line of JSON per request: when (RFC 3339 UTC, milliseconds), its level, from where, what (method and path
/// only: never a query, a cookie or a token), the status, the time taken and the account. Safe from many threads.
class AccessLog {
 public:
  struct Entry {
    std::string address;  ///< the client's: behind a trusted proxy, the one it forwarded
    std::string method;
    std::string path;
    int status = 0;
    double milliseconds = 0;
    std::int64_t account = 0;  ///< 0 when no session was resolved
    std::size_t bytes = 0;     ///< of the answer's body
    std::string error;         ///< the refusal's code, if any
  };

  /// `file`: "-" for standard output, "" for no log at all, else a file appended to. Throws when it cannot be opened.
  explicit AccessLog(const std::string& file);
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  void Write(const Entry& e);
  /// Opens the file again under its name (after a rotation moved the old one away). Keeps writing to the old one,
  /// and says why, when the name cannot be opened.
  void Reopen();
  /// The line of an entry written now; "error" level for the server's own failures (5xx), else "info".
  static std::string Format(const Entry& e);

 private:
  std::string file_;
  std::mutex mutex_;
  std::FILE* out_ = nullptr;
  bool owned_ = false;
};

}  // namespace gameserver
