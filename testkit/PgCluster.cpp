/*
 * Builds, finds and removes PostgreSQL clusters by running initdb and pg_ctl through the shell.
 * Start fills dir_ step by step and Url points libpq at the socket in that folder; Stop hands the
 * folder to StopAt, but only when owned_ is set. SharedUrl keeps one cluster per process, either
 * attached from the fixture's record or started here, and remembers a failure as firmly as a
 * success.
 */
#include "testkit/PgCluster.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace test_pg {
namespace fs = std::filesystem;

namespace {

/// Runs a command line (every part of it made here: temporary paths and fixed words, nothing from outside).
bool Run(const std::string& command, const fs::path& log) {
  // Appends, so the output of successive commands on one log is kept together.
  const std::string line = command + " >>'" + log.string() + "' 2>&1";
  return std::system(line.c_str()) == 0;
}

/// initdb refuses to run as root: the clusters of a root run belong to the postgres user.
std::string AsOwner() { return ::geteuid() == 0 ? "runuser -u postgres -- " : ""; }

// Trims the newline that ends the fixture's record, which would otherwise become part of the
// folder's path. A file that cannot be read gives an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

// Takes the folder that sorts last as a path, so 16 wins over 15, and only one that holds both
// programs. The error_code overloads make a missing root an empty result, not an exception.
fs::path PgCluster::BinDir() {
  std::error_code ec;
  const fs::path root = "/usr/lib/postgresql";
  fs::path best;
  if (fs::is_directory(root, ec)) {
    for (const auto& version : fs::directory_iterator(root, ec)) {
      const fs::path bin = version.path() / "bin";
      if (fs::exists(bin / "initdb", ec) && fs::exists(bin / "pg_ctl", ec) && bin > best) best = bin;
    }
  }
  return best;
}

bool PgCluster::Start(bool durable, std::string* why) {
  const fs::path bin = BinDir();
  if (bin.empty()) {
    if (why) *why = "PostgreSQL is not installed (no initdb under /usr/lib/postgresql)";
    return false;
  }
  std::string tmpl = "/tmp/yorla-pg-XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    if (why) *why = "cannot make a folder for the cluster";
    return false;
  }
  dir_ = tmpl;
  // Set before the steps that can still fail, so that Stop also clears up after a start that got
  // as far as making the data folder.
  owned_ = true;
  // mkdtemp makes the folder for its creator alone; without the change of owner, initdb running as
  // postgres could not write there.
  if (::geteuid() == 0) {
    if (const passwd* pw = ::getpwnam("postgres")) {
      if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        if (why) *why = "cannot hand the cluster folder to the postgres user";
        return false;
      }
    } else {
      if (why) *why = "running as root, and there is no postgres user to run PostgreSQL";
      return false;
    }
  }
  const fs::path data = dir_ / "data";
  // Kept beside the cluster folder, not in it, so that the log named in `why` is still there after
  // Stop has removed the folder.
  const fs::path log = "/tmp/" + dir_.filename().string() + ".log";
  const std::string owner = AsOwner();
  if (!Run(owner + "'" + (bin / "initdb").string() + "' -D '" + data.string() +
               "' -A trust -U postgres --no-sync -E UTF8 --locale=C",
           log)) {
    if (why) *why = "initdb failed; see " + log.string();
    return false;
  }
  const std::string settings = std::string("-k ") + dir_.string() +
                               " -c listen_addresses= -c max_connections=400 -c shared_buffers=128MB" +
                               (durable ? "" : " -c fsync=off -c synchronous_commit=off -c full_page_writes=off");
  // With -w, pg_ctl returns once the server is ready or 60 seconds have passed, so callers may
  // connect as soon as Start returns true.
  if (!Run(owner + "'" + (bin / "pg_ctl").string() + "' -D '" + data.string() + "' -l '" +
               (dir_ / "server.log").string() + "' -w -t 60 -o '" + settings + "' start",
           log)) {
    if (why) *why = "pg_ctl start failed; see " + log.string() + " and " + (dir_ / "server.log").string();
    return false;
  }
  std::error_code ec;
  fs::remove(log, ec);
  return true;
}

void PgCluster::StopAt(const fs::path& dir) {
  const fs::path bin = BinDir();
  // The check for "data" keeps remove_all away from a folder that does not look like a cluster,
  // and an empty path from a missing record ends here too.
  if (bin.empty() || dir.empty() || !fs::exists(dir / "data")) return;
  const fs::path log = "/tmp/" + dir.filename().string() + ".stop.log";
  // Immediate mode skips the shutdown checkpoint; the recovery it would call for never comes, as
  // the data is deleted next.
  Run(AsOwner() + "'" + (bin / "pg_ctl").string() + "' -D '" + (dir / "data").string() + "' -m immediate -w stop", log);
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::remove(log, ec);
}

// After Attach this only forgets the folder. Calling it twice is harmless, since the first call
// clears owned_.
void PgCluster::Stop() {
  if (owned_) StopAt(dir_);
  owned_ = false;
  dir_.clear();
}

std::string PgCluster::Url(const std::string& schema) const {
  std::string url = "postgresql://postgres@/postgres?host=" + dir_.string();
  // The equals sign inside the option is percent-encoded: schema "s1" gives
  // "&options=-csearch_path%3Ds1".
  if (!schema.empty()) url += "&options=-csearch_path%3D" + schema;
  return url;
}

std::string SharedUrl(std::string* why) {
  static std::mutex mutex;
  static std::unique_ptr<PgCluster> shared;
  static std::string failure;
  std::lock_guard lock(mutex);
  // The lock lets concurrent first callers share one start, and a recorded failure is returned
  // again without another attempt.
  if (!shared && failure.empty()) {
    auto cluster = std::make_unique<PgCluster>();
    const char* fixture = std::getenv("YORLA_PG_TEST_DIR");
    const fs::path file = fixture ? fs::path(fixture) / "cluster" : fs::path();
    if (fixture && fs::exists(file)) {
      cluster->Attach(ReadFile(file));
    } else if (fixture && fs::exists(fs::path(fixture) / "unavailable")) {
      failure = ReadFile(fs::path(fixture) / "unavailable");
    } else if (!cluster->Start(false, &failure)) {
      cluster.reset();
    }
    if (failure.empty()) shared = std::move(cluster);
  }
  if (!shared) {
    if (why) *why = failure;
    return {};
  }
  return shared->Url();
}

}  // namespace test_pg
