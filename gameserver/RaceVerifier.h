#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gameserver {

/// What replaying one race record gave.
struct Verdict {
  enum class Kind {
    Place,    ///< the race ran to its end: `place` is the player's, from 0
    Refused,  ///< the verifier refused the record (malformed, no finish) or went past a limit: `detail` says which
    /// The verifier could not judge it for reasons of the server's own (it did not start, or the machine was too
    /// busy to finish in wall-clock time): the record is not at fault, so its claim is not held against it.
    Unavailable,
  };
  Kind kind = Kind::Refused;
  int place = -1;
  std::string detail;
};

struct VerifierLimits {
  /// CPU seconds a replay may use (RLIMIT_CPU): an honest race takes about a tenth.
  int cpuSeconds = 5;
  /// Address space a replay may map (RLIMIT_AS).
  std::uint64_t memoryBytes = std::uint64_t{2} << 30;
  /// Wall-clock milliseconds before the replay is killed, whatever it is waiting for.
  int wallMilliseconds = 20000;
};

/// Runs the game binary's verification mode (`BINARY --verify-record`, the record on its standard input) in a
/// process of its own: vfork and exec with an argument vector (no shell), a small fixed environment, every other
/// descriptor closed, CPU time and memory capped by setrlimit, and killed at the wall-clock limit. Thread-safe:
/// each call is its own process.
Verdict RunVerifier(const std::string& binary, const std::string& record, const VerifierLimits& limits);

/// The running program's own file (the game verifies with itself).
std::string ThisProgram();
/// `name` in the folder of the running program (the game beside yorla-server, in a build or an installation).
std::string BesideThisProgram(const std::string& name);

/// The version a verifier binary replays (what `BINARY --version` prints after "yorla "), or empty when it does not
/// run.
std::string VerifierVersion(const std::string& binary);

/// A bounded queue of records and a bounded number of worker threads, each running one verifier process at a time.
/// Requests only enqueue (never wait for a replay); a full queue refuses at once, so a backlog never slows the API.
class VerifierPool {
 public:
  using Done = std::function<void(const Verdict&)>;
  VerifierPool(std::string binary, int workers, std::size_t queueLimit, VerifierLimits limits);
  /// Finishes the replays running, drops the ones queued (they stay pending in the store).
  ~VerifierPool();
  VerifierPool(const VerifierPool&) = delete;
  VerifierPool& operator=(const VerifierPool&) = delete;

  /// Queues `record`; `done` runs on a worker thread with the verdict. False (and `done` never runs) when the queue
  /// is full or the pool is stopping.
  bool Submit(std::string record, Done done);
  /// Blocks until the queue is empty and no worker is busy (tests, benchmarks).
  void Drain();
  std::size_t queued() const;
  /// The queue holds as many as it may (a Submit now would be refused, unless a worker takes one first).
  bool full() const;

 private:
  struct Job {
    std::string record;
    Done done;
  };
  void Work();

  const std::string binary_;
  const std::size_t queueLimit_;
  const VerifierLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace gameserver
