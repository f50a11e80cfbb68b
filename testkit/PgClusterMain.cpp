// The CTest fixture around the PostgreSQL tests: "start DIR" starts one cluster for the whole run and records
// where it is in DIR; "stop DIR" stops it. Without PostgreSQL, start says so in one line and the tests skip.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/PgCluster.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 3 || (std::string(argv[1]) != "start" && std::string(argv[1]) != "stop")) {
    std::fprintf(stderr, "usage: pg_test_cluster start|stop DIR\n");
    return 2;
  }
  const fs::path dir = argv[2];
  std::error_code ec;
  const fs::path record = dir / "cluster";
  if (std::string(argv[1]) == "stop") {
    std::ifstream in(record);
    std::string cluster;
    std::getline(in, cluster);
    test_pg::PgCluster::StopAt(cluster);
    fs::remove_all(dir, ec);
    return 0;
  }
  if (fs::exists(record)) {
    std::ifstream in(record);
    std::string cluster;
    std::getline(in, cluster);
    test_pg::PgCluster::StopAt(cluster);  // left over from a run that was cut short
  }
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  test_pg::PgCluster cluster;
  std::string why;
  if (!cluster.Start(false, &why)) {
    std::ofstream(dir / "unavailable") << why << "\n";
    std::printf("PostgreSQL tests are skipped: %s\n", why.c_str());
    return 0;
  }
  std::ofstream(record) << cluster.dir().string() << "\n";
  std::printf("PostgreSQL test cluster running in %s\n", cluster.dir().c_str());
  cluster.Attach(cluster.dir());  // keep it running after this program ends
  return 0;
}
