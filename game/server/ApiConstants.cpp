/*
 * Holds the server's base address in one string that ApiHost reads and SetApiHost replaces.
 */
#include "game/server/ApiConstants.h"

#include "engine/log/Log.h"

namespace YorlaAPI {
namespace {
// Created on first use, so it is ready even for code that runs during static initialisation.
std::string& Host() {
  static std::string host(ApiConstants::defaultApiHost);
  return host;
}
}  // namespace

const std::string& ApiConstants::ApiHost() { return Host(); }

void ApiConstants::SetApiHost(std::string_view host) {
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  // An address of slashes only, such as "//", also ends up empty here.
  if (host.empty()) {
    engine::Log::Warning("ApiHost: empty server address ignored; keeping " + Host());
    return;
  }
  Host() = std::string(host);
}

}  // namespace YorlaAPI
