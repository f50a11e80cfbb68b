/*
 * Keeps each request and its callback at the same index in two parallel lists, and holds queued
 * answers apart until Poll hands them over. An answer comes either from the scripted responder
 * while the request is being made, or later from the test. Both ways go through Respond, and
 * callbacks run only inside Poll.
 */
#include "engine/platform/FakeWebRequests.h"

#include <stdexcept>

namespace engine {

void FakeWebRequests::Get(const std::string& url, WebCallback callback) {
  Add({"GET", url, {}, false}, std::move(callback));
}

void FakeWebRequests::PostForm(const std::string& url, const FormFields& fields, WebCallback callback) {
  Add({"POST", url, fields, false}, std::move(callback));
}

// Both lists must grow before the responder runs, since Respond looks the request up by index.
void FakeWebRequests::Add(Request request, WebCallback callback) {
  requests_.push_back(std::move(request));
  callbacks_.push_back(std::move(callback));
  if (responder_)
    if (auto answer = responder_(requests_.back())) Respond(requests_.size() - 1, std::move(*answer));
}

void FakeWebRequests::Respond(size_t index, WebResponse response) {
  Request& r = requests_.at(index);
  if (r.answered) throw std::logic_error("request " + std::to_string(index) + " was already answered");
  r.answered = true;
  answers_.emplace_back(index, std::move(response));
}

void FakeWebRequests::RespondNext(WebResponse response) {
  auto open = Open();
  if (open.empty()) throw std::logic_error("no open request to answer");
  Respond(open.front(), std::move(response));
}

std::vector<size_t> FakeWebRequests::Open() const {
  std::vector<size_t> out;
  for (size_t i = 0; i < requests_.size(); ++i)
    if (!requests_[i].answered) out.push_back(i);
  return out;
}

void FakeWebRequests::Poll() {
  // Only answers queued before this Poll: one given from inside a callback waits for the next, as it would.
  auto ready = std::move(answers_);
  answers_.clear();
  for (auto& [index, response] : ready) {
    // Moved out first: the callback may make a new request, which can reallocate callbacks_.
    WebCallback callback = std::move(callbacks_[index]);
    callbacks_[index] = nullptr;
    ++delivered_;
    if (callback) callback(response);
  }
}

// An answered request counts until Poll delivers it: of 3 requests with 2 answered and 1
// delivered, this gives 2 while Open lists 1.
int FakeWebRequests::InFlight() const { return static_cast<int>(requests_.size() - delivered_); }

}  // namespace engine
