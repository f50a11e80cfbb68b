// A yorla-server process held by a crowd of clients that never finish a request: each from an address of its own
// in 127.1.0.0/16, either connected and silent ("idle") or sending one header byte every two seconds ("drip").
// Whoever the server cuts off connects again at once, so the crowd stays whole. Meanwhile a probe asks GET /ping on a
// fresh connection 40 times a second. Reports the probe's latency (p50, p99, max) and failures, the server's resident
// memory at its highest, and how long a SIGTERM takes to stop it with the crowd still connected.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/LoadClient.h"
#include "testkit/Processes.h"
#include "testkit/TempDir.h"

namespace {
using Steady = std::chrono::steady_clock;

constexpr auto probeTime = std::chrono::seconds(15);
constexpr auto probeEvery = std::chrono::milliseconds(25);
constexpr auto dripEvery = std::chrono::seconds(2);
const std::string dripped = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Drip: " + std::string(4000, 'a');

/// Resident and peak memory of a process, in MiB.
double MemoryMiB(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024;
  return 0;
}

class Crowd {
 public:
  Crowd(int port, int size, bool drip) : port_(port), drip_(drip), members_(static_cast<std::size_t>(size)) {
    for (std::size_t i = 0; i < members_.size(); ++i) Connect(i);
  }
  ~Crowd() {
    for (Member& m : members_)
      if (m.fd >= 0) ::close(m.fd);
  }

  /// One round: drips a byte where one is due, connects again where the server hung up.
  void Tend() {
    std::vector<pollfd> polls;
    for (const Member& m : members_) polls.push_back({m.fd, POLLIN, 0});
    ::poll(polls.data(), polls.size(), 0);
    const auto now = Steady::now();
    for (std::size_t i = 0; i < members_.size(); ++i) {
      Member& m = members_[i];
      char scratch[512];
      if (m.fd < 0 || ((polls[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                       ::recv(m.fd, scratch, sizeof scratch, MSG_DONTWAIT) <= 0)) {
        if (m.fd >= 0) ::close(m.fd);
        ++reconnects;
        Connect(i);
        continue;
      }
      if (drip_ && now >= m.next && m.sent < dripped.size()) {
        if (::send(m.fd, &dripped[m.sent], 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1) ++m.sent;
        m.next = now + dripEvery;
      }
    }
  }
  int Open() const {
    int n = 0;
    for (const Member& m : members_) n += m.fd >= 0;
    return n;
  }

  long reconnects = 0;

 private:
  struct Member {
    int fd = -1;
    std::size_t sent = 0;
    Steady::time_point next;
  };
  void Connect(std::size_t i) {
    Member& m = members_[i];
    m = Member{};
    m.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f010000u + 1 + static_cast<std::uint32_t>(i));  // 127.1.x.y
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port_));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(m.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(m.fd);
      m.fd = -1;
      return;
    }
    // Spread the drips over the interval, so the server sees a steady trickle rather than waves.
    m.next = Steady::now() + dripEvery * static_cast<long>(i % 100) / 100;
  }

  int port_;
  bool drip_;
  std::vector<Member> members_;
};

void SlowClients(benchmark::State& state, bool drip) {
  const int crowdSize = static_cast<int>(state.range(0));
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  setrlimit(RLIMIT_NOFILE, &files);
  test_support::TempDir dir("yorla-slow-bench");
  test_process::ServerProcess server(dir.path(), {"--db", (dir.path() / "bench.db").string(), "--access-log", "none"});
  std::string why;
  if (!server.Start(&why)) {
    state.SkipWithError(("the server did not start: " + why).c_str());
    return;
  }
  for (auto _ : state) {
    Crowd crowd(server.port(), crowdSize, drip);
    std::atomic<bool> done{false};
    std::thread tender([&] {
      while (!done) {
        crowd.Tend();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    std::vector<std::int64_t> micros;
    long failures = 0;
    double rss = 0;
    const auto end = Steady::now() + probeTime;
    for (auto next = Steady::now(); next < end; next += probeEvery) {
      std::this_thread::sleep_until(next);
      const auto t0 = Steady::now();
      loadclient::Connection probe(server.port(), "127.0.0.1");
      if (probe.Get("/ping").status != 200) ++failures;
      micros.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - t0).count());
      rss = std::max(rss, MemoryMiB(server.pid(), "VmRSS:"));
    }
    done = true;
    tender.join();
    state.counters["crowd_open"] = crowd.Open();
    state.counters["reconnects"] = static_cast<double>(crowd.reconnects);
    state.counters["probes"] = static_cast<double>(micros.size());
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["p50_ms"] = loadclient::QuantileMs(micros, 0.50);
    state.counters["p99_ms"] = loadclient::QuantileMs(micros, 0.99);
    state.counters["max_ms"] = loadclient::QuantileMs(micros, 1.0);
    state.counters["rss_mb"] = rss;
    state.counters["peak_rss_mb"] = MemoryMiB(server.pid(), "VmHWM:");
    // The crowd still connected: the stop must not wait on any of them.
    const auto t0 = Steady::now();
    server.Stop(SIGTERM);
    const double stop = std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
    state.counters["sigterm_stop_ms"] = stop;
    state.SetIterationTime(stop / 1000);
  }
}

}  // namespace

BENCHMARK_CAPTURE(SlowClients, idle, false)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SlowClients, drip, true)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
