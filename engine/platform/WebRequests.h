#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// The outcome of one web request. `networkError` means no HTTP answer arrived at all (unreachable host,
/// refused connection, time-out); `error` then says why and `status` is 0. Otherwise `status` is the HTTP
/// status (any value, 500 included) and `body` the answer's body.
struct WebResponse {
  bool networkError = false;
  std::string error;
  long status = 0;
  std::string body;
  /// The answer's Date header as it came (the server's clock), or empty.
  std::string date;

  /// An HTTP answer.
  static WebResponse Http(long status, std::string body = {}) { return {false, {}, status, std::move(body), {}}; }
  /// No answer at all.
  static WebResponse Failure(std::string error) { return {true, std::move(error), 0, {}, {}}; }
};

/// Called once per request, on the main thread, from inside WebRequests::Poll.
using WebCallback = std::function<void(const WebResponse&)>;
/// Form fields in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

/// GET and form POST requests whose answers come back on the main thread. Main thread only.
class WebRequests {
 public:
  virtual ~WebRequests() = default;

  /// Starts a GET of `url`. The callback never runs inside this call, only from a later Poll.
  virtual void Get(const std::string& url, WebCallback callback) = 0;
  /// Starts a POST of `fields` as an application/x-www-form-urlencoded form (see EncodeForm).
  virtual void PostForm(const std::string& url, const FormFields& fields, WebCallback callback) = 0;
  /// Called once per frame: moves transfers along without blocking and runs the callbacks of the finished
  /// ones. A callback may start new requests; they are answered by a later Poll.
  virtual void Poll() = 0;
  /// Requests started whose callback has not run yet.
  virtual int InFlight() const = 0;
  /// True when every request is answered by the next Poll, however little time passes: a headless run need not keep
  /// real time for it.
  virtual bool AnswersByTheNextPoll() const { return false; }
};

/// Percent-encodes the UTF-8 bytes of `text`: letters, digits and "-._~" stay, every other byte becomes
/// %XX (upper-case hex), a space included ("%20"), so the result is safe in a query and in a form alike.
std::string PercentEncode(std::string_view text);

/// "name=value&name=value" in the given order, names and values percent-encoded.
std::string EncodeForm(const FormFields& fields);

}  // namespace engine
