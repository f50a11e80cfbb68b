#pragma once
// A throw-away PostgreSQL cluster for tests and benchmarks: initdb and pg_ctl in a temporary folder, reached only
// through a Unix socket inside it (no TCP port), run as the postgres user when the tests run as root.
#include <filesystem>
#include <string>

namespace test_pg {

class PgCluster {
 public:
  PgCluster() = default;
  ~PgCluster() { Stop(); }
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  /// Where initdb and pg_ctl are, or empty when PostgreSQL is not installed.
  static std::filesystem::path BinDir();

  /// Creates and starts a cluster in a new folder under /tmp. `durable` keeps fsync on (benchmarks); tests turn it
  /// off. False, with `why`, when PostgreSQL is absent or does not start.
  bool Start(bool durable, std::string* why);
  /// Stops the cluster and removes its folder (only one this object started).
  void Stop();
  /// Adopts a running cluster's folder (started by another process) without owning it.
  void Attach(const std::filesystem::path& dir) {
    dir_ = dir;
    owned_ = false;
  }

  const std::filesystem::path& dir() const { return dir_; }
  /// libpq URL of the "postgres" database, optionally with `schema` as the search path.
  std::string Url(const std::string& schema = "") const;

  /// Stops a cluster whose folder is `dir` (the CTest fixture's cleanup).
  static void StopAt(const std::filesystem::path& dir);

 private:
  std::filesystem::path dir_;
  bool owned_ = false;
};

/// The cluster every test of this run shares: the CTest fixture's (YORLA_PG_TEST_DIR) when there is one, else a
/// private one started on first use and stopped at exit. Empty URL, with `why`, when PostgreSQL is not available.
std::string SharedUrl(std::string* why);

}  // namespace test_pg
