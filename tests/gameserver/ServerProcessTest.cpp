// yorla-server as an operator runs it: one process per port, its lines, its signals and the service manager.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <yorla_version.h>

#include <cstring>
#include <regex>
#include <sstream>

#include "RawHttp.h"
#include "testkit/Processes.h"
#include "testkit/TempDir.h"

namespace {

using std::chrono::milliseconds;

/// Every line the server writes: an RFC 3339 UTC time to the millisecond, a level, the text.
void ExpectTimedLines(const std::string& text) {
  // Used with regex_match, so the pattern must cover a whole line: an empty line, a line without a
  // level or one with nothing after the level fails. An empty text passes, because the loop then
  // has no line to check.
  const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (debug|info|warning|error) .+)");
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) EXPECT_TRUE(std::regex_match(l, line)) << l;
}

// Starts real server processes in a temporary directory of the test's own. Start puts the database
// there, and Errors reads the error output that the process leaves there. The fixture has the same
// name as the class in test_process, so the process type has to be written with its namespace.
class ServerProcess : public ::testing::Test {
 protected:
  std::unique_ptr<test_process::ServerProcess> Start(std::vector<std::string> options = {}) {
    // The database option goes in front, so a test's own options follow it on the command line.
    options.insert(options.begin(), {"--db", (dir_.path() / "yorla.db").string()});
    auto server = std::make_unique<test_process::ServerProcess>(dir_.path(), options);
    std::string why;
    // A fatal assertion cannot be used in a function that returns a value. A failed start is
    // therefore recorded with its reason, and the test still gets the object back.
    EXPECT_TRUE(server->Start(&why)) << why;
    return server;
  }
  // The argument picks the number in the file name: the default 0 reads server-0.err.
  std::string Errors(int start = 0) const {
    return test_process::ReadAll(dir_.path() / ("server-" + std::to_string(start) + ".err"));
  }

  test_support::TempDir dir_{"yorla-process"};
};

TEST_F(ServerProcess, ASecondServerOnTheSamePortFailsToStartWithOneClearLine) {
  const auto first = Start();
  const std::string port = std::to_string(first->port());
  // The second server gets a database file of its own, so the port is the only thing the two
  // compete for.
  const auto second =
      test_process::Run({YORLA_SERVER_BIN, "--port", port, "--db", (dir_.path() / "other.db").string()}, dir_.path());
  EXPECT_EQ(second.status, 1);
  // The leading \S+ stands for the time. Since the whole text must match and the tail allows just
  // one line break, at its end, a second line of output would fail the check.
  EXPECT_TRUE(std::regex_match(second.err, std::regex(R"(\S+ error cannot listen on 127\.0\.0\.1:)" + port +
                                                      R"(: Address already in use[^\n]*\n)")))
      << second.err;
  EXPECT_EQ(raw_http::Ask(first->port(), "GET /ping HTTP/1.1\r\nHost: x\r\n\r\n").status, 200) << "the first serves on";
  // The start-up line names the version, which --version prints alone.
  EXPECT_NE(Errors().find(std::string("info yorla-server ") + YORLA_VERSION + " listening on http://127.0.0.1:" + port),
            std::string::npos)
      << Errors();
  const auto version = test_process::Run({YORLA_SERVER_BIN, "--version"}, dir_.path());
  EXPECT_EQ(version.out, std::string("yorla-server ") + YORLA_VERSION + "\n");
  ExpectTimedLines(Errors());
  ExpectTimedLines(second.err);
}

TEST_F(ServerProcess, SigtermStopsItWithinASecondWhileClientsHoldConnections) {
  const auto server = Start({"--keep-alive", "30", "--request-timeout", "60"});
  std::vector<std::unique_ptr<raw_http::Socket>> held;
  for (int i = 0; i < 40; ++i) {
    held.push_back(std::make_unique<raw_http::Socket>(server->port(), "127.0.3." + std::to_string(1 + i)));
    // Clients with an odd number leave their request without the blank line that ends the headers,
    // so it stays incomplete. The 20 even ones send nothing at all.
    if (i % 2) held.back()->Send("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: a");
  }
  // Gives the server time to take the connections and read the partial requests, so that the
  // signal finds them held.
  std::this_thread::sleep_for(milliseconds(100));
  const auto started = std::chrono::steady_clock::now();
  const int status = server->Stop(SIGTERM);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  // A process killed by the signal itself has no exit status, so this passes only if the server
  // handled SIGTERM and left with 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string err = Errors();
  EXPECT_NE(err.find("info stopped"), std::string::npos) << err;
  ExpectTimedLines(err);
}

TEST_F(ServerProcess, SighupReopensTheAccessLogAfterARotation) {
  const auto log = dir_.path() / "access.log";
  const auto server = Start({"--access-log", log.string()});
  const std::string ping = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(raw_http::Ask(server->port(), ping).status, 200);
  // A rename does not affect a descriptor that is already open: a server that kept its old one
  // would go on writing to access.log.1.
  std::filesystem::rename(log, dir_.path() / "access.log.1");
  ::kill(server->pid(), SIGHUP);
  // Waits at most 200 x 10 ms, two seconds, for the line that confirms the reopening. Running out
  // of time is not reported here; the line counts below would show it.
  for (int i = 0; i < 200 && Errors().find("access log reopened") == std::string::npos; ++i)
    std::this_thread::sleep_for(milliseconds(10));
  ASSERT_EQ(raw_http::Ask(server->port(), ping).status, 200) << "SIGHUP does not stop the server";
  ASSERT_EQ(raw_http::Ask(server->port(), ping).status, 200);
  const auto count = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  // One request came before the rename and two after the reopening, hence 1 and 2. Line breaks are
  // counted, so an unfinished last line would not be.
  EXPECT_EQ(count(test_process::ReadAll(dir_.path() / "access.log.1")), 1);
  EXPECT_EQ(count(test_process::ReadAll(log)), 2);
  EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::others_all,
            std::filesystem::perms::none);
}

TEST_F(ServerProcess, TellsTheServiceManagerWhenItIsReadyAndWhenItStops) {
  const auto path = dir_.path() / "notify";
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // The socket has to be bound before the server starts, or there would be nobody to send to.
  // Datagrams then wait in its queue until next() takes them, one whole message per call.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // After five seconds without a message recv fails and next() returns an empty string, so a
  // missing notification fails the comparison and does not hang the test.
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const auto next = [&] {
    char message[256] = "";
    const ssize_t n = ::recv(fd, message, sizeof message - 1, 0);
    return std::string(message, n > 0 ? static_cast<std::size_t>(n) : 0);
  };
  ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
  // The child takes over the environment as it starts, so the variable is set just before and
  // removed right after, which keeps it from processes started later.
  const auto server = Start();
  ::unsetenv("NOTIFY_SOCKET");
  EXPECT_EQ(next(), "READY=1");
  EXPECT_EQ(raw_http::Ask(server->port(), "GET /ping HTTP/1.1\r\nHost: x\r\n\r\n").status, 200) << "ready means ready";
  server->Stop(SIGTERM);
  EXPECT_EQ(next(), "STOPPING=1");
  ::close(fd);
}

}  // namespace
