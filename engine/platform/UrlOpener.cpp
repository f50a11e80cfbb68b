#include "engine/platform/UrlOpener.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "engine/log/Log.h"

extern char** environ;

namespace engine {

bool IsWebAddress(std::string_view url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) return false;
  // A control character has no place in an address and would forge log lines.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool SdlOpenUrl(const std::string& url, std::string& why) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  why = SDL_GetError();
  return false;
}

void XdgUrlOpener::Open(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log::Warning("Open URL refused (not an http or https address) :: " + url);
    return;
  }
  Log::Info("Open URL :: " + url);
  std::string program = program_;
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    std::string why;
    if (fallback_ && fallback_(url, why)) return;
    Log::Warning("Open URL failed :: cannot start " + program_ + " (" + std::strerror(rc) + ")" +
                 (fallback_ ? "; " + why : ""));
    return;
  }
  // The browser may outlive the game; only its launcher is waited for, off the main thread.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace engine
