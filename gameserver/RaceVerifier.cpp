#include "gameserver/RaceVerifier.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace gameserver {
namespace {

using Clock = std::chrono::steady_clock;

/// What a verifier may print: a line of a few dozen bytes; more is cut.
constexpr std::size_t kMaxOutput = 4096;

/// The environment the child gets: no secrets of the server's, only where the game's read-only files are when
/// the operator moved them.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=offscreen"};
  for (const char* name : {"YORLA_DATA", "YORLA_ART", "YORLA_SOUNDS", "HOME", "LANG"})
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  return env;
}

struct Child {
  pid_t pid = -1;
  int in = -1;   // the child's stdin, our end
  int out = -1;  // the child's stdout, our end
};

/// vfork and exec with the argument vector; between the two only system calls (a threaded parent).
Child Spawn(const std::vector<std::string>& args, const VerifierLimits& limits, std::string& error) {
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return {};
  }
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(toChild[0]);
    close(toChild[1]);
    return {};
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> envText = ChildEnvironment();
  std::vector<char*> envp;
  for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds + 1)};
  const rlimit mem{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
  const rlimit noCore{0, 0};
  const rlimit files{64, 64};

  // vfork, not fork: the child borrows the server's memory until it execs instead of copying its page tables, which
  // would hold up every thread of a busy server for as long as the copy takes. So the child only makes system calls,
  // with every signal blocked (no handler of the server's may run in it), and restores the mask for the program.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  const pid_t pid = vfork();
  if (pid == 0) {
    // The child: its own process group (so a kill takes whatever it starts), the pipes as stdin and stdout, stderr
    // to nothing, the limits, a lower priority, then the program. dup2 clears close-on-exec on the copies; every
    // other descriptor closes.
    setpgid(0, 0);
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    close_range(3, ~0U, 0);
    setrlimit(RLIMIT_CPU, &cpu);
    setrlimit(RLIMIT_AS, &mem);
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_NOFILE, &files);
    // Below the server's own threads: a backlog of replays takes the CPU the requests leave, never theirs.
    setpriority(PRIO_PROCESS, 0, 10);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) {
    error = std::string("vfork: ") + std::strerror(errno);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
    return {};
  }
  close(toChild[0]);
  close(fromChild[1]);
  return Child{pid, toChild[1], fromChild[0]};
}

/// Kills the child's group and reaps it; answers how it ended.
int Reap(pid_t pid, bool kill) {
  if (kill) ::kill(-pid, SIGKILL), ::kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

/// Writes all of `data` to `fd`, unless the wall clock runs out or the child closed its end.
bool WriteAll(int fd, const std::string& data, Clock::time_point deadline) {
  std::size_t at = 0;
  while (at < data.size()) {
    pollfd p{fd, POLLOUT, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = write(fd, data.data() + at, data.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

/// How a child run ended.
struct Ran {
  bool started = false;
  std::string error;  // why it did not start
  bool timedOut = false;
  int status = 0;
  std::string output;  // its standard output, cut at kMaxOutput
};

/// Runs `args` with `input` on its standard input and the limits; kills it at the wall-clock limit.
Ran RunChild(const std::vector<std::string>& args, const std::string& input, const VerifierLimits& limits) {
  Ran ran;
  // A broken pipe to a child that quit early must not end the server.
  static const bool ignored = [] { return signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)ignored;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limits.wallMilliseconds);
  Child child = Spawn(args, limits, ran.error);
  if (child.pid < 0) return ran;
  ran.started = true;
  fcntl(child.in, F_SETFL, O_NONBLOCK);
  WriteAll(child.in, input, deadline);
  close(child.in);
  char buf[512];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      ran.timedOut = true;
      break;
    }
    pollfd p{child.out, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r <= 0) continue;  // interrupted, or the time is up (seen above)
    const ssize_t n = read(child.out, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (ran.output.size() < kMaxOutput)
      ran.output.append(buf, std::min(static_cast<std::size_t>(n), kMaxOutput - ran.output.size()));
  }
  close(child.out);
  ran.status = Reap(child.pid, ran.timedOut);
  return ran;
}

}  // namespace

Verdict RunVerifier(const std::string& binary, const std::string& record, const VerifierLimits& limits) {
  Verdict v;
  const Ran ran = RunChild({binary, "--verify-record"}, record, limits);
  if (!ran.started) {
    v.kind = Verdict::Kind::Unavailable;
    v.detail = "the verifier did not start: " + ran.error;
    return v;
  }
  if (ran.timedOut) {
    v.kind = Verdict::Kind::Unavailable;
    v.detail = "the replay ran past " + std::to_string(limits.wallMilliseconds) + " ms and was killed";
    return v;
  }
  if (WIFSIGNALED(ran.status)) {
    const int sig = WTERMSIG(ran.status);
    v.detail = sig == SIGXCPU || sig == SIGKILL
                   ? "the replay ran past its " + std::to_string(limits.cpuSeconds) + " CPU seconds"
                   : "the replay died of signal " + std::to_string(sig);
    return v;
  }
  const int exit = WEXITSTATUS(ran.status);
  const std::string line = ran.output.substr(0, ran.output.find('\n'));
  if (line.rfind("place ", 0) == 0 && exit == 0) {
    int place = -1;
    const auto [end, ec] = std::from_chars(line.data() + 6, line.data() + line.size(), place);
    if (ec == std::errc() && end == line.data() + line.size() && place >= 0 && place < 100) {
      v.kind = Verdict::Kind::Place;
      v.place = place;
      return v;
    }
  }
  if (line.rfind("refused: ", 0) == 0)
    v.detail = line.substr(9, 200);
  else if (exit == 127) {
    v.kind = Verdict::Kind::Unavailable;
    v.detail = "the verifier " + binary + " could not be run";
  } else
    v.detail = "the verifier ended with status " + std::to_string(exit) + " and no verdict";
  return v;
}

std::string ThisProgram() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}

std::string BesideThisProgram(const std::string& name) {
  const std::string self = ThisProgram();
  return self.empty() ? name : self.substr(0, self.rfind('/') + 1) + name;
}

std::string VerifierVersion(const std::string& binary) {
  VerifierLimits limits;
  limits.wallMilliseconds = 10000;
  const Ran ran = RunChild({binary, "--version"}, "", limits);
  if (!ran.started || ran.timedOut || !WIFEXITED(ran.status) || WEXITSTATUS(ran.status) != 0 ||
      ran.output.rfind("yorla ", 0) != 0)
    return {};
  return ran.output.substr(6, ran.output.find('\n') - 6);
}

VerifierPool::VerifierPool(std::string binary, int workers, std::size_t queueLimit, VerifierLimits limits)
    : binary_(std::move(binary)), queueLimit_(queueLimit), limits_(limits) {
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

VerifierPool::~VerifierPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (auto& w : workers_) w.join();
}

bool VerifierPool::Submit(std::string record, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= queueLimit_) return false;
    queue_.push_back(Job{std::move(record), std::move(done)});
  }
  wake_.notify_one();
  return true;
}

void VerifierPool::Drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
}

std::size_t VerifierPool::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

bool VerifierPool::full() const {
  std::lock_guard lock(mutex_);
  return queue_.size() >= queueLimit_;
}

void VerifierPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();
    const Verdict verdict = RunVerifier(binary_, job.record, limits_);
    try {
      if (job.done) job.done(verdict);
    } catch (...) {
      // The callback logs its own failures; a worker never dies of one.
    }
    lock.lock();
    --busy_;
    if (queue_.empty() && busy_ == 0) idle_.notify_all();
  }
}

}  // namespace gameserver
