#pragma once
// What the server counts for `--metrics`, written in Prometheus' text format.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gameserver {

class Metrics {
 public:
  /// Requests are counted under these paths; any other path under "other", so a scan of made-up paths cannot
  /// grow the table.
  explicit Metrics(std::vector<std::string> paths);

  void Request(std::string_view path, int status, double seconds);
  /// A request refused by a rate limit: `scope` "address" or "account".
  void RateLimited(std::string_view scope);

  /// The counters and histograms, each with its HELP and TYPE lines.
  std::string Render() const;

  /// A single-sample family, for what other parts keep (open connections, the store's pool).
  static void Sample(std::string& out, std::string_view name, std::string_view type, std::string_view help,
                     double value, std::string_view labels = {});
  /// A family of one label: a sample for each (label value, value), under one HELP and TYPE.
  static void Family(std::string& out, std::string_view name, std::string_view type, std::string_view help,
                     std::string_view label, const std::vector<std::pair<std::string_view, double>>& values);

  /// Upper bounds of the latency buckets, in seconds.
  static constexpr std::array<double, 12> bounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5};

 private:
  struct Latency {
    std::array<std::uint64_t, bounds.size()> buckets{};
    std::uint64_t count = 0;
    double sum = 0;
  };
  std::string_view Label(std::string_view path) const;

  std::vector<std::string> paths_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string_view, int>, std::uint64_t> requests_;
  std::map<std::string_view, Latency> latency_;
  std::map<std::string, std::uint64_t> rateLimited_;
};

}  // namespace gameserver
