#pragma once
#include <deque>
#include <optional>

#include "engine/platform/WebRequests.h"

namespace engine {

/// Web requests for tests: records every request and answers only when the test says so. Answers are
/// delivered by Poll, as with the real transport, so callers see the same timing.
class FakeWebRequests final : public WebRequests {
 public:
  struct Request {
    std::string method;  ///< "GET" or "POST"
    std::string url;
    FormFields fields;  ///< empty for a GET
    bool answered = false;
  };
  /// Answers a request as it is made (a scripted server); nothing means "leave it open".
  using Responder = std::function<std::optional<WebResponse>(const Request&)>;

  void Get(const std::string& url, WebCallback callback) override;
  void PostForm(const std::string& url, const FormFields& fields, WebCallback callback) override;
  void Poll() override;
  int InFlight() const override;

  /// Every request made so far, in order.
  const std::vector<Request>& Requests() const { return requests_; }
  /// Indices of requests not answered yet, oldest first.
  std::vector<size_t> Open() const;
  /// Queues the answer of request `index`; its callback runs at the next Poll. Answering a request
  /// twice, or one that does not exist, is a test error (std::out_of_range / std::logic_error).
  void Respond(size_t index, WebResponse response);
  /// Answers the oldest open request.
  void RespondNext(WebResponse response);
  void SetResponder(Responder responder) { responder_ = std::move(responder); }

 private:
  void Add(Request request, WebCallback callback);

  std::vector<Request> requests_;
  std::vector<WebCallback> callbacks_;
  std::deque<std::pair<size_t, WebResponse>> answers_;
  Responder responder_;
  size_t delivered_ = 0;
};

}  // namespace engine
