#pragma once
// A game server on loopback for the server client's tests, and a fixture that drives the real engine with the real
// curl transport against it, so answers arrive on the main thread through the frame's web poll.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/object/Scene.h"
#include "engine/platform/CurlWebRequests.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WebRequests.h"
#include "engine/time/Time.h"
#include "engine/time/WallClock.h"
#include "game/rules/TimeText.h"
#include "game/server/ApiConstants.h"
#include "game/server/YorlaAPIModel.h"
#include "support/EngineFixture.h"
#include "testkit/TempDir.h"

namespace server_test {

/// A loopback port where nothing listens (bound for a moment to find a free one, then closed).
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

/// A directory of one test's own, removed afterwards.
class ScratchDir : public test_support::TempDir {
 public:
  ScratchDir() : test_support::TempDir("yorla-server") {}
};

inline int FromHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// Decodes %XX (and "+" as a space, as HTML forms do).
inline std::string Decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out.push_back(' ');
    } else if (s[i] == '%' && i + 2 < s.size() && FromHex(s[i + 1]) >= 0 && FromHex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(FromHex(s[i + 1]) * 16 + FromHex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

/// "a=1&b=2" in order, decoded.
inline engine::FormFields DecodeForm(const std::string& body) {
  engine::FormFields fields;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (!pair.empty())
      fields.emplace_back(Decode(pair.substr(0, eq)), eq == std::string::npos ? "" : Decode(pair.substr(eq + 1)));
    start = end + 1;
  }
  return fields;
}

/// `form` without its "request_id" field, which must be there (a named request) or absent, as `named` says; the
/// name must be 32 hex digits.
inline engine::FormFields Unnamed(engine::FormFields form, bool named = true) {
  const auto it = std::find_if(form.begin(), form.end(), [](const auto& f) { return f.first == "request_id"; });
  EXPECT_EQ(it != form.end(), named) << "named";
  if (it == form.end()) return form;
  EXPECT_EQ(it->second.size(), 32u) << it->second;
  EXPECT_EQ(it->second.find_first_not_of("0123456789abcdef"), std::string::npos) << it->second;
  form.erase(it);
  return form;
}

/// A state as the server answers the heart requests, and a standing as it answers the tier update.
inline constexpr const char* kStateAnswer = R"({"heart":5,"pearl":10,"shield":0,"booster":0})";
inline constexpr const char* kTierAnswer = R"({"tier":9,"rating":0})";

/// Answers every path with 200 and the record the game takes from it (kStateAnswer for the heart requests,
/// kTierAnswer for the tier update, "{}" for the others) unless a reply was scripted for "METHOD /path". Records
/// each request when it arrives; a held path waits until Release (or the server stops).
class FakeGameServer {
 public:
  struct Request {
    std::string method;
    std::string path;    ///< decoded, without the query
    std::string target;  ///< as sent, query included
    std::string contentType;
    std::string body;
    engine::FormFields form;  ///< a POST's fields in the order sent
    std::string cookie;
  };
  struct Reply {
    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json";
  };

  FakeGameServer() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      Request r{req.method,
                req.path,
                req.target,
                req.get_header_value("Content-Type"),
                req.body,
                {},
                req.get_header_value("Cookie")};
      if (req.method == "POST") r.form = DecodeForm(req.body);
      Reply reply;
      if (req.path == "/v1/use-heart" || req.path == "/v1/acquire-heart") reply.body = kStateAnswer;
      if (req.path == "/v1/tier-update") reply.body = kTierAnswer;
      {
        std::unique_lock lock(mutex_);
        requests_.push_back(r);
        const std::string key = req.method + " " + req.path;
        if (auto it = replies_.find(key); it != replies_.end()) {
          reply = it->second.front();
          if (it->second.size() > 1) it->second.erase(it->second.begin());
        }
        if ((held_.count(key) && !released_) || requests_.size() > holdFrom_) {
          // Waits for the next Release, not for a flag a later Hold may have set back.
          const size_t generation = generation_;
          ++waiting_;
          changed_.notify_all();
          changed_.wait(lock, [this, generation] { return generation_ != generation || stopping_; });
          if (generation_ == generation) --waiting_;  // a Release counts its waiters out itself
        }
      }
      res.status = reply.status;
      res.set_content(reply.body, reply.contentType.c_str());
      for (const auto& [name, value] : setHeaders_) res.set_header(name.c_str(), value);
    };
    server_.Get(R"(.*)", handle);
    server_.Post(R"(.*)", handle);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 1000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeGameServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  bool running() const { return port_ > 0 && server_.is_running(); }
  std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }

  /// Scripts the replies of "METHOD /path" in turn; the last one repeats.
  void Script(const std::string& method, const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    replies_[method + " " + path] = std::move(replies);
  }
  void Answer(const std::string& method, const std::string& path, Reply reply) { Script(method, path, {reply}); }
  /// Every answer also sets this header (set before requests come).
  void SetHeader(const std::string& name, const std::string& value) { setHeaders_.emplace_back(name, value); }
  /// Requests of "METHOD /path" wait, unanswered, until Release.
  void Hold(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert({method + " " + path, true});
    released_ = false;
  }
  /// The request with this index (0-based, in arrival order) and every later one wait, unanswered, until Release.
  void HoldFrom(size_t index) {
    std::lock_guard lock(mutex_);
    holdFrom_ = index;
    released_ = false;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
      holdFrom_ = SIZE_MAX;
      ++generation_;
      waiting_ = 0;
    }
    changed_.notify_all();
  }
  /// Requests held now (those a Release let go no longer count, even before their threads wake).
  int Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

  std::vector<Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }
  /// "GET /ping", "POST /v1/use-heart", ... in arrival order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& r : Requests()) out.push_back(r.method + " " + r.path);
    return out;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Request> requests_;
  std::map<std::string, std::vector<Reply>> replies_;
  std::vector<std::pair<std::string, std::string>> setHeaders_;
  std::map<std::string, bool> held_;
  size_t holdFrom_ = SIZE_MAX;
  size_t generation_ = 0;
  bool released_ = false;
  bool stopping_ = false;
  int waiting_ = 0;
};

/// The real engine (manual frames), memory preferences and credentials, the real curl transport to a loopback
/// server, the API host pointed at it, a frozen wall clock, and a fresh user model.
class ServerClientTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fakes_ = engine::Platform::Reset();
    engine::Platform::SetWeb(std::make_unique<engine::CurlWebRequests>(dir_.path() / "cookies.txt"));
    ASSERT_TRUE(server_.running());
    YorlaAPI::ApiConstants::SetApiHost(server_.Host());
    SetKoreaTime("2024-05-01T12:00:00");
    model_ = engine::AssetDatabase::Instance().Create<YorlaAPI::YorlaAPIModel>("server/test_model");
    scene_ = engine_->scenes().CreateScene("Core");
  }
  void TearDown() override {
    server_.Release();
    EngineTest::TearDown();
    engine::Platform::Reset();
    engine::WallClock::Reset();
    YorlaAPI::ApiConstants::SetApiHost(YorlaAPI::ApiConstants::defaultApiHost);
  }

  /// Freezes the wall clock so that KoreaTime reads `text` (a time text).
  static void SetKoreaTime(const std::string& text) {
    auto t = YorlaAPI::ParseTimeText(text);
    ASSERT_TRUE(t) << text;
    const auto utc = std::chrono::sys_seconds{t->time_since_epoch()} - std::chrono::hours(9);
    engine::WallClock::Set(std::chrono::time_point_cast<std::chrono::system_clock::duration>(utc));
  }

  /// Runs frames (each polls the web) until `done()` or `limit` of real time; true when done.
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine_->Step(engine::kManualFrame);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  /// Runs frames until no web request is in flight.
  bool Settle() {
    return Pump([] { return engine::Platform::Web().InFlight() == 0; });
  }

  ScratchDir dir_;
  FakeGameServer server_;
  engine::PlatformFakes fakes_{};
  YorlaAPI::YorlaAPIModel* model_ = nullptr;
  engine::Scene* scene_ = nullptr;
};

}  // namespace server_test
