#pragma once
#include <string>
#include <string_view>

namespace YorlaAPI {

/// The game server's address. A full request URL is ApiHost() + "/" + path.
class ApiConstants {
 public:
  static constexpr std::string_view defaultApiHost = "http://127.0.0.1:8080";  // yorla-server's own default

  /// The base URL in force, never ending in "/". Main thread only, like every request.
  static const std::string& ApiHost();
  /// Sets the base URL (the command line's --api-host). Trailing slashes are dropped; an address that is empty
  /// after that is refused with a Warning and the current one kept.
  static void SetApiHost(std::string_view host);
  /// The sign-in's relative path with the id token and the name of a new account in its query, percent-encoded.
  /// The only request that carries a credential: never log it.
  static std::string SignInPath(std::string_view token, std::string_view defaultName);
};

}  // namespace YorlaAPI
