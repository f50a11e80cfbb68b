/*
 * Runs CurlWebRequests against a real httplib server on the loopback interface and checks what
 * reaches the callbacks, the server and the cookie file. The fixture registers its routes, binds a
 * port and only then starts the listening thread. A test queues requests, then calls Poll until
 * InFlight falls to zero; the callbacks run inside those calls and write into locals captured by
 * reference. Successive clients built on the same cookie path stand for restarts of the program.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "TempDir.h"
#include "engine/platform/CurlWebRequests.h"
#include "testkit/ChildProcess.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform_test::FileMode;
using platform_test::TempDir;

// A real HTTP server on a loopback port of its own.
class CurlWeb : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/hello",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("hi there", "text/plain"); });
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("<html>boom</html>", "text/html");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
    });
    // The "as" parameter picks the cookie's value, so a test can tell one sign-in from the next.
    server_.Get("/login", [this](const httplib::Request& req, httplib::Response& res) {
      ++logins_;
      const std::string value = req.has_param("as") ? req.get_param_value("as") : "s3cr3t-cookie";
      res.set_header("Set-Cookie", "session=" + value + "; Path=/");
      res.set_content("welcome", "text/plain");
    });
    // A jar of many long cookies, so that writing it takes a while.
    server_.Get("/login-many", [this](const httplib::Request& req, httplib::Response& res) {
      ++logins_;
      // 40 cookies of a little over 3000 bytes give a jar of about 120 KB. Each value ends in 3000
      // v's, which is how the kill test tells a whole line from a cut one.
      for (int i = 0; i < kManyCookies; ++i)
        res.set_header("Set-Cookie",
                       "c" + std::to_string(i) + "=" + req.get_param_value("as") + std::string(3000, 'v') + "; Path=/");
      res.set_content("welcome", "text/plain");
    });
    server_.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    server_.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("User-Agent"), "text/plain");
    });
    // The wait comes before the cookie is set, so a request started later can be answered first.
    server_.Get("/pause", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(300ms);
      res.set_header("Set-Cookie", "seen=1; Path=/");
      res.set_content("done", "text/plain");
    });
    // 1200 ms is well past both the 200 ms time-out and the 1000 ms bound of the time-out test, so
    // a client that waited for this answer would fail there.
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(1200ms);
      res.set_content("too late", "text/plain");
    });
    // Binding here, before the thread starts, means port_ is known and fixed by the time a test
    // builds a URL from it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Gives the listener thread up to 500 waits of 2 ms, about a second, to come up.
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(server_.is_running());
  }
  // May run twice: the closed-port test calls it early and gtest calls it again at the end.
  // Joining a thread that is already joined throws, hence the joinable check.
  void TearDown() override {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  fs::path CookieFile() const { return dir_.path() / "cookies.txt"; }

  // Drives the frame loop the way the game does, until every callback ran.
  static void PollUntilDone(WebRequests& web, std::chrono::milliseconds limit = 5000ms) {
    // The deadline ends the loop even if a request never completes, so callers have to check
    // afterwards that their callback ran.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (web.InFlight() > 0 && std::chrono::steady_clock::now() < end) {
      web.Poll();
      std::this_thread::sleep_for(1ms);
    }
  }
  // One request to completion.
  WebResponse Fetch(WebRequests& web, const std::string& path) {
    std::optional<WebResponse> got;
    web.Get(Url(path), [&](const WebResponse& r) { got = r; });
    PollUntilDone(web);
    EXPECT_TRUE(got.has_value()) << path;
    // A request without an answer has already failed the test above; the Failure value lets
    // callers read the fields without a check of their own.
    return got.value_or(WebResponse::Failure("no answer"));
  }

  static constexpr int kManyCookies = 40;
  TempDir dir_;
  // Raised by the server's handlers and read by the test's thread, hence atomic. The server stays
  // in the test process, so sign-ins made by a child process are counted here too.
  std::atomic<int> logins_{0};
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(CurlWeb, GetDeliversStatusAndBodyOnTheMainThreadOnlyFromPoll) {
  CurlWebRequests web(CookieFile());
  struct Case {
    std::string path;
    long status;
    std::string body;
  };
  // A 500 or a 404 is still an answer: it has its status and is no network error. An empty body in
  // a case means that the body is not compared.
  for (const Case& c :
       std::vector<Case>{{"/hello", 200, "hi there"}, {"/broken", 500, "<html>boom</html>"}, {"/nowhere", 404, ""}}) {
    std::optional<WebResponse> got;
    std::thread::id thread;
    web.Get(Url(c.path), [&](const WebResponse& r) {
      got = r;
      thread = std::this_thread::get_id();
    });
    // Get only starts the request. It already counts as in flight, but the callback has to wait
    // for the first Poll.
    EXPECT_EQ(web.InFlight(), 1);
    EXPECT_FALSE(got) << "answered inside Get";
    PollUntilDone(web);
    ASSERT_TRUE(got) << c.path;
    EXPECT_FALSE(got->networkError) << c.path << ": " << got->error;
    EXPECT_EQ(got->status, c.status) << c.path;
    if (!c.body.empty()) {
      EXPECT_EQ(got->body, c.body) << c.path;
    }
    EXPECT_EQ(thread, std::this_thread::get_id());
  }
}

TEST_F(CurlWeb, PostSendsAnOrdinaryFormInFieldOrder) {
  CurlWebRequests web(CookieFile());
  // These values hold characters that would break a form if sent raw: ':', ' ', '&', '+', '=' and
  // Hangul. "1+1=2" has to arrive as 1%2B1%3D2, and a space as %20 rather than '+'. The names are
  // not in alphabetical order, so sorting them would show.
  const FormFields fields{{"use_at", "2024-05-01T12:00:00"}, {"name", "홍길동 & co"}, {"a", "1+1=2"}};
  std::optional<WebResponse> got;
  web.PostForm(Url("/echo"), fields, [&](const WebResponse& r) { got = r; });
  PollUntilDone(web);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->status, 200) << got->error;
  EXPECT_EQ(got->body,
            "application/x-www-form-urlencoded\n"
            "use_at=2024-05-01T12%3A00%3A00&name=%ED%99%8D%EA%B8%B8%EB%8F%99%20%26%20co&a=1%2B1%3D2");
  // And a standard form parser reads back exactly what was sent.
  httplib::Params parsed;
  // /echo puts the Content-Type on a line of its own, so the form starts after the first newline.
  httplib::detail::parse_query_text(got->body.substr(got->body.find('\n') + 1), parsed);
  for (auto& [name, value] : fields) EXPECT_EQ(parsed.find(name)->second, value) << name;
}

TEST_F(CurlWeb, TheUserAgentGoesWithEveryRequestAndNoneWhenUnset) {
  CurlWebOptions named;
  named.userAgent = "Yorla/9.8.7";
  CurlWebRequests web(CookieFile(), named);
  EXPECT_EQ(Fetch(web, "/agent").body, "Yorla/9.8.7");
  EXPECT_EQ(Fetch(web, "/agent").body, "Yorla/9.8.7");
  CurlWebRequests plain(dir_.path() / "plain-cookies.txt");
  EXPECT_EQ(Fetch(plain, "/agent").body, "");
}

TEST_F(CurlWeb, AClosedPortIsANetworkErrorNotAStatus) {
  const std::string closed = Url("/hello");
  TearDown();  // nothing listens on that port any more
  CurlWebRequests web(CookieFile());
  std::optional<WebResponse> got;
  web.Get(closed, [&](const WebResponse& r) { got = r; });
  PollUntilDone(web);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->networkError);
  EXPECT_FALSE(got->error.empty());
  // No HTTP answer arrived, so there is no status to report and it stays 0.
  EXPECT_EQ(got->status, 0);
}

TEST_F(CurlWeb, CookiesGoWithLaterRequestsAndSurviveARestart) {
  {
    CurlWebRequests web(CookieFile());
    EXPECT_EQ(Fetch(web, "/whoami").body, "");
    EXPECT_EQ(Fetch(web, "/login").status, 200);
    EXPECT_EQ(Fetch(web, "/whoami").body, "session=s3cr3t-cookie");

    // The jar is on disk while the program still runs, owner-only.
    std::ifstream in(CookieFile());
    const std::string jar((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(jar.find("s3cr3t-cookie"), std::string::npos) << jar;
    EXPECT_EQ(FileMode(CookieFile()), 0600);

    // Two requests in flight at once share the same jar.
    std::vector<std::string> bodies;
    web.Get(Url("/whoami"), [&](const WebResponse& r) { bodies.push_back(r.body); });
    web.Get(Url("/whoami"), [&](const WebResponse& r) { bodies.push_back(r.body); });
    EXPECT_EQ(web.InFlight(), 2);
    PollUntilDone(web);
    EXPECT_EQ(bodies, (std::vector<std::string>{"session=s3cr3t-cookie", "session=s3cr3t-cookie"}));
  }
  // The first client is gone by now, so the cookie can only come from the file.
  CurlWebRequests restarted(CookieFile());
  EXPECT_EQ(Fetch(restarted, "/whoami").body, "session=s3cr3t-cookie");
  EXPECT_EQ(FileMode(CookieFile()), 0600);
}

// A jar planted by someone else: the file it points to is neither emptied, chmodded nor read into cookies.
TEST_F(CurlWeb, APlantedCookieJarIsMovedAsideAndNeverFollowed) {
  const fs::path victim = dir_.path() / "victim";
  // A well-formed cookie line for the test server's own address. If it were read through the link,
  // /whoami would answer stolen=value instead of nothing.
  const std::string secret = "127.0.0.1\tFALSE\t/\tFALSE\t0\tstolen\tvalue\n";
  for (const char* kind : {"link", "FIFO", "oversized"}) {
    SCOPED_TRACE(kind);
    // Each kind starts from an empty folder, or a file moved aside in an earlier round would
    // satisfy the last check.
    for (auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    std::ofstream(victim) << secret;
    // Differs from the jar's 0600, so a chmod that went through the link would show in the mode
    // check below.
    fs::permissions(victim, fs::perms(0644));
    if (std::string(kind) == "link") fs::create_symlink(victim, CookieFile());
    if (std::string(kind) == "FIFO") {
      ASSERT_EQ(::mkfifo(CookieFile().c_str(), 0600), 0);
    }
    // One byte over the limit is enough for the file to be set aside.
    if (std::string(kind) == "oversized")
      std::ofstream(CookieFile()) << std::string(CurlWebRequests::kMaxCookieFileBytes + 1, '#');
    {
      CurlWebRequests web(CookieFile());  // a FIFO would block here
      EXPECT_EQ(web.CookieFile(), CookieFile());
      EXPECT_EQ(Fetch(web, "/whoami").body, "") << "nothing of the planted file became a cookie";
      // Signing in makes the client write a new jar at the original path, which the mode and
      // symlink checks below look at.
      EXPECT_EQ(Fetch(web, "/login").status, 200);
    }
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), secret);
    EXPECT_EQ(FileMode(victim), 0644);
    EXPECT_EQ(FileMode(CookieFile()), 0600);
    EXPECT_FALSE(fs::is_symlink(CookieFile()));
    bool aside = false;
    for (auto& e : fs::directory_iterator(dir_.path()))
      aside |= e.path().filename().string().rfind("cookies.txt.untrusted-", 0) == 0;
    EXPECT_TRUE(aside);
  }
}

TEST_F(CurlWeb, AnAnswerLargerThanTheLimitIsANetworkFailure) {
  // /huge declares its length up front while /chunked sends none, so the 1 MB limit has to hold
  // without a declared length too.
  server_.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(3 * 1024 * 1024, 'x'), "text/plain");
  });
  server_.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      // The offset counts the bytes sent so far: 48 pieces of 64 KB make 3 MB, then the stream
      // ends. Passing on the result of write stops it sooner once the client has hung up.
      if (offset >= 3u * 1024 * 1024) {
        sink.done();
        return true;
      }
      const std::string piece(64 * 1024, '[');
      return sink.write(piece.data(), piece.size());
    });
  });
  CurlWebRequests web(CookieFile());
  for (const char* path : {"/huge", "/chunked"}) {
    SCOPED_TRACE(path);
    const WebResponse r = Fetch(web, path);
    EXPECT_TRUE(r.networkError);
    EXPECT_EQ(r.error, "Answer larger than 1048576 bytes");
    EXPECT_TRUE(r.body.empty());
  }
  EXPECT_EQ(Fetch(web, "/hello").body, "hi there") << "the next request is unharmed";
}

TEST_F(CurlWeb, AnAnswerToARequestStartedBeforeASecondLoginKeepsTheNewSession) {
  CurlWebRequests web(CookieFile());
  EXPECT_EQ(Fetch(web, "/login?as=old").status, 200);
  int done = 0;
  web.Get(Url("/pause"), [&](const WebResponse&) { ++done; });  // started under the old session, ends last
  web.Get(Url("/login?as=new"), [&](const WebResponse&) { ++done; });
  PollUntilDone(web);
  ASSERT_EQ(done, 2);
  // /pause left with session=old, and the new login was answered while it slept. Its late answer
  // may add seen=1 but must not bring back the cookies it started with, which would give
  // "session=old; seen=1".
  EXPECT_EQ(Fetch(web, "/whoami").body, "session=new; seen=1");
  CurlWebRequests restarted(CookieFile());
  EXPECT_EQ(Fetch(restarted, "/whoami").body, "session=new; seen=1");
}

TEST_F(CurlWeb, AServerSlowerThanTheOverallTimeOutIsANetworkFailure) {
  CurlWebOptions options;
  options.totalTimeoutMs = 200;
  CurlWebRequests web(CookieFile(), options);
  std::optional<WebResponse> got;
  const auto start = std::chrono::steady_clock::now();
  web.Get(Url("/slow"), [&](const WebResponse& r) { got = r; });
  PollUntilDone(web);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->networkError);
  EXPECT_EQ(got->status, 0);
  // The bound lies below the server's 1200 ms delay, so the request was ended by the time-out and
  // not by an answer.
  EXPECT_LT(took, 1000ms);
}

TEST_F(CurlWeb, DroppingTheServiceWithRequestsInFlightRunsNoCallback) {
  bool called = false;
  {
    CurlWebRequests web(CookieFile());
    web.Get(Url("/slow"), [&](const WebResponse&) { called = true; });
    // One Poll gets the transfer going, and the end of the scope then destroys the client while
    // the server still sleeps. The flag lives outside that scope, so it can be read afterwards.
    web.Poll();
  }
  EXPECT_FALSE(called);
}

// A process killed while its jar changes (a sign-in after another) leaves the jar before or after, never an empty or a
// half one: the next run still holds every cookie.
TEST_F(CurlWeb, AKilledProcessNeverLeavesAnEmptyOrHalfCookieJar) {
  // A fixed seed gives the same series of kill delays in each run.
  std::mt19937 random(11);
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int before = logins_;
    test_support::Child child([&] {
      CurlWebRequests web(CookieFile());
      for (int i = 0;; ++i) {
        bool done = false;
        // The value changes with each round and each sign-in, as in r3n0 and then r3n1, so every
        // sign-in gives all the cookies new contents.
        web.Get(Url("/login-many?as=r" + std::to_string(round) + "n" + std::to_string(i)),
                [&](const WebResponse&) { done = true; });
        while (!done) web.Poll();
      }
      // Never reached; it gives the lambda its int result.
      return 0;
    });
    ASSERT_TRUE(child.started());
    // The child starts a sign-in only after the one before was answered. Two more sign-ins at the
    // server therefore mean that one is complete and the kill can fall while its cookies are being
    // replaced.
    for (int i = 0; i < 2000 && logins_ < before + 2; ++i) std::this_thread::sleep_for(1ms);
    // Up to 8 ms of random delay spreads the kills over different points of the work.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(random)));
    child.Kill();
    // A death by signal is reported as 128 plus the signal's number, here 137. Another value would
    // mean that the child ended by itself.
    EXPECT_EQ(child.Wait(), 128 + SIGKILL);
    ASSERT_GE(logins_, before + 2) << "the child got to sign in";
    // Every cookie line whole, as the next run reads them (more than one request's Cookie header holds).
    std::ifstream jar(CookieFile());
    int whole = 0;
    // Only a line that ends in all 3000 v's counts, so a cut line is left out, as are the file's
    // short lines.
    for (std::string line; std::getline(jar, line);)
      whole += line.size() > 3000 && line.substr(line.size() - 3000) == std::string(3000, 'v');
    EXPECT_EQ(whole, kManyCookies);
    CurlWebRequests next(CookieFile());
    // rfind with position 0 is a starts-with test: the cookies are named c0, c1 and so on, and an
    // empty answer fails it.
    EXPECT_EQ(Fetch(next, "/whoami").body.rfind("c", 0), 0u) << "and they are sent";
  }
}

}  // namespace
}  // namespace engine
