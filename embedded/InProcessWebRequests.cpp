/*
 * Turns each Get or PostForm into a complete request through Add and queues it; nothing is
 * answered until Poll hands the queue to the handler. Around each handler call Poll attaches the
 * stored cookies and then stores those the answer sets, so a later request of the same batch
 * already carries a cookie set by an earlier one. Callbacks run inside Poll and may queue more
 * requests.
 */
#include "embedded/InProcessWebRequests.h"

#include <cctype>

namespace embedded {
namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit. The cast to unsigned char is needed
// because tolower is undefined for negative values.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

/// The path as an HTTP server hands it on: escapes decoded (a bad one is kept as it stands).
std::string DecodePath(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the percent sign, so a text ending in "%4" keeps it.
    // "%2F" gives 2 * 16 + 15 = 47, a slash.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

InProcessWebRequests::InProcessWebRequests(Handler handler) : handler_(std::move(handler)) {}

void InProcessWebRequests::Get(const std::string& url, engine::WebCallback callback) {
  Add("GET", url, {}, std::move(callback));
}

void InProcessWebRequests::PostForm(const std::string& url, const engine::FormFields& fields,
                                    engine::WebCallback callback) {
  Add("POST", url, engine::EncodeForm(fields), std::move(callback));
}

void InProcessWebRequests::Add(std::string method, const std::string& url, std::string body,
                               engine::WebCallback callback) {
  gameserver::HttpRequest r;
  r.method = std::move(method);
  std::string_view rest = url;
  if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
    rest.remove_prefix(scheme + 3);
    const auto slash = rest.find('/');
    // A URL with nothing after its host asks for "/"; one without a scheme is taken from its first
    // character.
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  const auto question = rest.find('?');
  // Split before decoding, so an escaped question mark stays part of the path. The query goes on
  // undecoded: "/a%20b?q=%20" gives the path "/a b" and the query "q=%20".
  r.path = DecodePath(rest.substr(0, question));
  if (question != std::string_view::npos) r.query = std::string(rest.substr(question + 1));
  if (r.method == "POST") r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  r.body = std::move(body);
  r.peer = "in-process";
  pending_.push_back({std::move(r), std::move(callback)});
}

void InProcessWebRequests::Poll() {
  std::vector<Pending> due;
  // Swapped out first, so a callback that makes a request appends to pending_ and not to the
  // vector being walked.
  due.swap(pending_);
  answering_ = static_cast<int>(due.size());
  for (Pending& p : due) {
    // The cookies of the moment it is answered, as a browser's next request would carry them.
    if (const std::string cookies = CookieHeader(); !cookies.empty()) p.request.headers.emplace_back("Cookie", cookies);
    const gameserver::HttpResponse answer = handler_(p.request);
    KeepCookies(answer);
    // Lowered before the callback, so InFlight called from there leaves this request out but still
    // counts the rest of the batch.
    --answering_;
    if (p.callback) p.callback(engine::WebResponse::Http(answer.status, answer.body));
  }
  answering_ = 0;
}

int InProcessWebRequests::InFlight() const { return static_cast<int>(pending_.size()) + answering_; }

std::string InProcessWebRequests::CookieHeader() const {
  std::string header;
  for (const auto& [name, value] : cookies_) header += (header.empty() ? "" : "; ") + name + "=" + value;
  return header;
}

void InProcessWebRequests::KeepCookies(const gameserver::HttpResponse& response) {
  for (const auto& [name, value] : response.headers) {
    if (!gameserver::SameHeaderName(name, "Set-Cookie")) continue;
    std::string_view text = value;
    const auto semicolon = text.find(';');
    const std::string_view pair = text.substr(0, semicolon);
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string cookie(Trim(pair.substr(0, eq)));
    const std::string cookieValue(Trim(pair.substr(eq + 1)));
    // Max-Age=0 (or below) is how a server takes a cookie back.
    bool expired = false;
    // Each pass starts on the semicolon before an attribute; without one the loop never runs. An
    // empty cookie value erases the cookie just as an expired one does.
    for (std::size_t at = semicolon; at != std::string_view::npos;) {
      const auto next = text.find(';', at + 1);
      const std::string_view attribute =
          Trim(text.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
      if (attribute.size() > 8 && gameserver::SameHeaderName(attribute.substr(0, 8), "Max-Age="))
        expired = attribute.substr(8).front() == '-' || attribute.substr(8) == "0";
      at = next;
    }
    if (expired || cookieValue.empty())
      cookies_.erase(cookie);
    else
      cookies_[cookie] = cookieValue;
  }
}

}  // namespace embedded
