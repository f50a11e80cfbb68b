#pragma once
// A request and its answer as plain values: what the API handles, whichever layer carries them (the HTTP listener of
// yorla-server, or the game's in-process transport to the embedded service).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gameserver {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// One whole request, as the handler sees it.
struct HttpRequest {
  std::string method;
  std::string path;   ///< percent-decoded, without the query
  std::string query;  ///< after "?", still URL-encoded
  HttpHeaders headers;
  std::string body;
  std::string peer;  ///< the address of the connected peer (a proxy, when there is one)

  /// Set when the HTTP layer refused the request before it was whole (the body is then unread): the handler answers
  /// with this status and code, and the connection is closed after the answer.
  struct Refusal {
    int status;
    std::string code;
    std::string message;
  };
  std::optional<Refusal> refusal;

  /// The first value of a header (names compare regardless of case); empty when absent.
  std::string_view Header(std::string_view name) const;
  /// Every value of a header, in the order they came.
  std::vector<std::string_view> Headers(std::string_view name) const;
};

struct HttpResponse {
  HttpResponse() = default;
  HttpResponse(int s, std::string b, std::string type = "application/json")
      : status(s), body(std::move(b)), contentType(std::move(type)) {}

  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  HttpHeaders headers;
};

/// Do two header names match (ASCII case ignored)?
bool SameHeaderName(std::string_view a, std::string_view b);

}  // namespace gameserver
