// yorla-server: the game server. See README.md for its settings.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <yorla_version.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "gameserver/GameServer.h"
#include "gameserver/OpenDatabase.h"
#include "gameserver/ServerCommands.h"
#include "gameserver/ServerLog.h"
#include "gameserver/SystemdNotify.h"

extern char** environ;

namespace {

namespace log = gameserver::ServerLog;

/// Every connection is a file: make room for as many as the settings allow, or allow as many as there is room for.
void FitOpenFiles(gameserver::ServerOptions& o) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  constexpr rlim_t spare = 256;  // the store, the logs, the listeners
  const rlim_t wanted = static_cast<rlim_t>(o.maxConnections) + spare;
  if (files.rlim_cur < wanted) {
    // A process may raise its soft limit up to the hard one without privileges, so the request
    // stops there.
    files.rlim_cur = std::min(wanted, files.rlim_max);
    setrlimit(RLIMIT_NOFILE, &files);
    // Read back, because setrlimit may have failed: the test below must see the limit in force.
    getrlimit(RLIMIT_NOFILE, &files);
  }
  if (files.rlim_cur < wanted) {
    // With a limit of 1024 and 5000 connections asked for, 5256 files are wanted and 1024 - 256 =
    // 768 connections remain. Counting a limit below 512 as 512 keeps the unsigned subtraction
    // from wrapping.
    o.maxConnections = static_cast<int>(std::max<rlim_t>(files.rlim_cur, 2 * spare) - spare);
    log::Warning("only " + std::to_string(files.rlim_cur) + " open files are allowed: at most " +
                 std::to_string(o.maxConnections) + " connections (raise LimitNOFILE or ulimit -n)");
  }
}

// A failed notice is logged and the server goes on; a failure without a reason is passed over in
// silence.
void Notify(const char* state) {
  std::string why;
  if (!gameserver::NotifyServiceManager(state, &why) && !why.empty()) log::Warning("service manager: " + why);
}

// Returns 0 after help or an orderly stop, 1 when the start fails or throws, 2 for bad settings.
int Serve(const std::vector<std::string>& args) {
  log::TakeOverEngineLog();
  std::string error;
  bool help = false;
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  auto options = gameserver::ParseServerOptions(args, &error, &help, environment);
  if (!options) {
    if (help) {
      std::fputs(gameserver::ServerUsage().c_str(), stdout);
      return 0;
    }
    log::Error(error);
    return 2;
  }
  log::SetLevel(*log::ParseLevel(options->logLevel));
  // Writing to a connection the client has closed would otherwise kill the process; with the
  // signal ignored, the write fails with EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // Blocked before any thread starts, so every thread inherits it and only sigwait below receives them.
  sigset_t signals;
  sigemptyset(&signals);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Must come before the server is built from these options, as it may lower maxConnections.
  FitOpenFiles(*options);
  try {
    // Declared ahead of the server, so it is destroyed after it.
    gameserver::SystemClock clock;
    gameserver::GameServer server(*options, clock);
    const int port = server.Start(&error);
    if (port < 0) {
      log::Error(error);
      return 1;
    }
    const std::string host = options->host.find(':') == std::string::npos ? options->host : "[" + options->host + "]";
    std::string line = "yorla-server " YORLA_VERSION " listening on http://" + host + ":" + std::to_string(port) +
                       " (store: " + gameserver::RedactUrl(options->db);
    if (server.metricsPort() >= 0)
      line += ", metrics: http://" + options->metricsHost + ":" + std::to_string(server.metricsPort()) + "/metrics";
    log::Info(line + ")");
    // Sent once Start has given a port, so a service manager does not count the server as up too
    // early.
    Notify("READY=1");
    for (;;) {
      int received = 0;
      // The main thread sleeps here while the server runs. SIGHUP reopens the access log and waits
      // again; SIGINT or SIGTERM leaves the loop for the stop below.
      sigwait(&signals, &received);
      if (received != SIGHUP) break;
      server.ReopenAccessLog();
      log::Info("access log reopened");
    }
    Notify("STOPPING=1");
    log::Info("stopping");
    server.Stop();
    log::Info("stopped");
  } catch (const std::exception& e) {
    log::Error(e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("yorla-server %s\n", YORLA_VERSION);
    return 0;
  }
  // `yorla-server backup ...` and `yorla-server admin ...` are the operator's commands, not a server.
  if (const int status = gameserver::RunServerCommand(args); status >= 0) return status;
  // Reached when RunServerCommand gave a negative status, its sign that the words name no operator
  // command.
  return Serve(args);
}
