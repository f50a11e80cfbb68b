/*
 * Holds the server's base URL for the whole process and builds the sign-in path; the getter and
 * the setter share the one string inside Host().
 */
#include "game/server/ApiConstants.h"

#include "engine/log/Log.h"
#include "engine/platform/WebRequests.h"

namespace YorlaAPI {
namespace {
// Created on first use, so it is ready even for a caller that runs during static initialisation.
std::string& Host() {
  static std::string host(ApiConstants::defaultApiHost);
  return host;
}
}  // namespace

const std::string& ApiConstants::ApiHost() { return Host(); }

void ApiConstants::SetApiHost(std::string_view host) {
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  if (host.empty()) {
    engine::Log::Warning("ApiHost: empty server address ignored; keeping " + Host());
    return;
  }
  Host() = std::string(host);
}

std::string ApiConstants::SignInPath(std::string_view token, std::string_view defaultName) {
  // Without the encoding, a "&" in the name would end its value early.
  return "afauth/register-by-id-token/?id_token=" + engine::PercentEncode(token) +
         "&default_name=" + engine::PercentEncode(defaultName);
}

}  // namespace YorlaAPI
