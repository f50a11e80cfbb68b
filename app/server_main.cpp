// yorla-server: the game server. See README.md for its options.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "gameserver/GameServer.h"
#include "gameserver/OpenDatabase.h"
#include "gameserver/ServerCommands.h"

int main(int argc, char** argv) {
  // `yorla-server backup ...` and `yorla-server admin ...` are the operator's commands, not a server.
  if (const int status = gameserver::RunServerCommand({argv + 1, argv + argc}); status >= 0) return status;
  std::string error;
  bool help = false;
  const auto options = gameserver::ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), &error, &help);
  if (!options) {
    if (help) {
      std::fputs(gameserver::ServerUsage().c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "yorla-server: %s\n", error.c_str());
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  // Blocked before any thread starts, so every thread inherits it and only sigwait below receives them.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  try {
    gameserver::SystemClock clock;
    gameserver::GameServer server(*options, clock);
    const int port = server.Start();
    if (port < 0) {
      std::fprintf(stderr, "yorla-server: cannot listen on %s:%d\n", options->host.c_str(), options->port);
      return 1;
    }
    std::fprintf(stderr, "yorla-server: listening on http://%s:%d (store: %s)\n", options->host.c_str(), port,
                 gameserver::RedactUrl(options->db).c_str());
    int received = 0;
    sigwait(&stops, &received);
    std::fprintf(stderr, "yorla-server: stopping\n");
    server.Stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "yorla-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
