#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Opens a web address in the user's browser (the terms page, the store page). Main thread only.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void Open(const std::string& url) = 0;
};

/// True for addresses starting with "http://" or "https://" and free of control characters; nothing else
/// is ever handed on.
bool IsWebAddress(std::string_view url);

/// Another way to open an address: true when it did, else false with the reason.
using UrlFallback = std::function<bool(const std::string& url, std::string& why)>;
/// SDL_OpenURL: the desktop's own way where SDL knows one.
bool SdlOpenUrl(const std::string& url, std::string& why);

/// Hands the address to xdg-open (or `program`) as one argument through posix_spawnp, never a shell, and
/// does not wait for it; the child is reaped in the background. When the program cannot be started (no xdg-utils),
/// the address goes to `fallback`. Logs "Open URL :: " + url, or refuses (log only) anything that is not a web
/// address.
class XdgUrlOpener final : public UrlOpener {
 public:
  explicit XdgUrlOpener(std::string program = "xdg-open", UrlFallback fallback = SdlOpenUrl)
      : program_(std::move(program)), fallback_(std::move(fallback)) {}
  void Open(const std::string& url) override;

 private:
  std::string program_;
  UrlFallback fallback_;
};

/// Records every address it is asked to open, refused or not: for tests.
class RecordingUrlOpener final : public UrlOpener {
 public:
  void Open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

}  // namespace engine
