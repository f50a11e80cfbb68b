#pragma once
// The real programs as child processes: yorla-server on loopback and the game's API console, for end-to-end and
// crash tests. Outputs go to files in the test's folder, so a chatty child never blocks on a full pipe.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_process {

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Starts `args` with stdout and stderr sent to the files; returns the pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& out,
                   const std::filesystem::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

/// yorla-server on a free loopback port, stopped (SIGTERM) when this object goes.
class ServerProcess {
 public:
  ServerProcess(std::filesystem::path dir, std::vector<std::string> options)
      : dir_(std::move(dir)), options_(std::move(options)) {}
  ~ServerProcess() { Stop(SIGTERM); }

  /// Starts it and waits for its "listening" line; false (with the error output in `why`) if it does not come.
  bool Start(std::string* why) {
    std::vector<std::string> args = {YORLA_SERVER_BIN, "--host", "127.0.0.1", "--port", "0"};
    args.insert(args.end(), options_.begin(), options_.end());
    const auto err = dir_ / ("server-" + std::to_string(starts_++) + ".err");
    pid_ = Spawn(args, dir_ / "server.out", err);
    for (int i = 0; i < 1000 && pid_ > 0; ++i) {
      std::smatch m;
      const std::string text = ReadAll(err);
      if (std::regex_search(text, m, std::regex("listening on (http://127\\.0\\.0\\.1:([0-9]+))"))) {
        host_ = m[1];
        port_ = std::stoi(m[2]);
        return true;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (why) *why = ReadAll(err);
    Stop(SIGKILL);
    return false;
  }
  /// Ends it with `signal` (SIGKILL: no chance to finish anything) and waits for it; its wait status.
  int Stop(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::string> options_;
  pid_t pid_ = -1;
  std::string host_;
  int port_ = 0;
  int starts_ = 0;
};

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs a program to its end.
inline Result Run(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  const auto out = dir / "run.out", err = dir / "run.err";
  Result r;
  const pid_t pid = Spawn(args, out, err);
  if (pid < 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  return r;
}

}  // namespace test_process
