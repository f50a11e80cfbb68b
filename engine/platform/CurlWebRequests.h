#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/WebRequests.h"

namespace engine {

/// Limits of every transfer. A server that does not connect within `connectTimeoutMs`, or has not
/// finished its answer within `totalTimeoutMs`, ends the request as a network failure.
struct CurlWebOptions {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 20000;
  /// Larger answers are cut off as a network failure (no record of ours comes near it; a hostile server's huge or
  /// deeply nested body would otherwise be read and parsed inside one frame).
  size_t maxBodyBytes = 1024 * 1024;
  /// Sent as every request's User-Agent (the program and its version); empty sends none.
  std::string userAgent;
};

/// Web requests over libcurl's multi interface, driven by Poll on the main thread; nothing blocks and no
/// thread of ours is involved. All requests share one cookie jar, loaded from `cookieFile` (owner-only, 0600) once
/// and written back whenever a finished transfer changed it, as a new file renamed over the old (fsynced), so a
/// session cookie set by the login answer identifies later requests, across restarts too, and a kill or a power cut
/// leaves the old jar or the new one, never an empty one. A jar that is not a plain file of this user, or is larger
/// than kMaxCookieFileBytes, is moved aside as "<name>.untrusted-<unix time>" and a fresh one is started. Only http
/// and https are followed.
class CurlWebRequests final : public WebRequests {
 public:
  static constexpr size_t kMaxCookieFileBytes = 1024 * 1024;

  explicit CurlWebRequests(std::filesystem::path cookieFile, CurlWebOptions options = {});
  /// Drops unfinished transfers without running their callbacks.
  ~CurlWebRequests() override;
  CurlWebRequests(const CurlWebRequests&) = delete;
  CurlWebRequests& operator=(const CurlWebRequests&) = delete;

  void Get(const std::string& url, WebCallback callback) override;
  void PostForm(const std::string& url, const FormFields& fields, WebCallback callback) override;
  void Poll() override;
  int InFlight() const override;

  /// The jar in use; empty when none could be used (the session then lasts only this run).
  const std::filesystem::path& CookieFile() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
