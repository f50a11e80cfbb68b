/*
 * Counts answered requests and rate-limit refusals under one mutex and writes them out as
 * Prometheus text. Request maps a path to one of a fixed set of labels, then adds to that label's
 * status counter and latency histogram. Render holds the same mutex throughout, so its counts,
 * buckets and sums belong to one moment. Sample and Family touch no members: they append families
 * whose values the caller supplies.
 */
#include "gameserver/Metrics.h"

#include <algorithm>
#include <cstdio>

namespace gameserver {
namespace {

// Nine significant digits keep the bucket bounds short (0.0025, 1) but round large values:
// 1234567891 becomes 1.23456789e+09. Render's integer counts go through std::to_string and stay
// exact.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

void Head(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  out.append("# HELP ").append(name).append(" ").append(help).append("\n");
  out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

}  // namespace

Metrics::Metrics(std::vector<std::string> paths) : paths_(std::move(paths)) {
  paths_.push_back("other");
  // Label's binary search needs this order. The maps' keys are views into these strings, so paths_
  // must not change after construction; that also lets Request call Label before it locks.
  std::sort(paths_.begin(), paths_.end());
}

std::string_view Metrics::Label(std::string_view path) const {
  const auto it = std::lower_bound(paths_.begin(), paths_.end(), path);
  return it != paths_.end() && *it == path ? std::string_view(*it) : std::string_view("other");
}

void Metrics::Request(std::string_view path, int status, double seconds) {
  const std::string_view label = Label(path);
  // The first bound not below the time: 0.003 s gives index 2 (0.005), and so does exactly 0.005
  // s, since "le" is inclusive. Above 5 s the index is 12, past the array, and only count and sum
  // grow.
  const auto bucket = std::lower_bound(bounds.begin(), bounds.end(), seconds) - bounds.begin();
  std::lock_guard lock(mutex_);
  ++requests_[{label, status}];
  Latency& l = latency_[label];
  if (static_cast<std::size_t>(bucket) < bounds.size()) ++l.buckets[static_cast<std::size_t>(bucket)];
  ++l.count;
  l.sum += seconds;
}

void Metrics::RateLimited(std::string_view scope) {
  std::lock_guard lock(mutex_);
  ++rateLimited_[std::string(scope)];
}

void Metrics::Sample(std::string& out, std::string_view name, std::string_view type, std::string_view help,
                     double value, std::string_view labels) {
  Head(out, name, type, help);
  out.append(name);
  if (!labels.empty()) out.append("{").append(labels).append("}");
  out.append(" ").append(Number(value)).append("\n");
}

void Metrics::Family(std::string& out, std::string_view name, std::string_view type, std::string_view help,
                     std::string_view label, const std::vector<std::pair<std::string_view, double>>& values) {
  Head(out, name, type, help);
  for (const auto& [value, n] : values)
    out.append(name).append("{").append(label).append("=\"").append(value).append("\"} ").append(Number(n)).append(
        "\n");
}

std::string Metrics::Render() const {
  std::lock_guard lock(mutex_);
  std::string out;
  Head(out, "yorla_http_requests_total", "counter", "Requests answered, by path and status.");
  for (const auto& [key, n] : requests_)
    out.append("yorla_http_requests_total{path=\"")
        .append(key.first)
        .append("\",status=\"")
        .append(std::to_string(key.second))
        .append("\"} ")
        .append(std::to_string(n))
        .append("\n");
  Head(out, "yorla_http_request_duration_seconds", "histogram", "Time to answer a request once it was whole, by path.");
  for (const auto& [path, l] : latency_) {
    const std::string label = "path=\"" + std::string(path) + "\"";
    // Buckets are stored separately but written as running totals: 1, 2, 0 comes out as 1, 3, 3.
    // The +Inf line takes count, which includes times above the last bound.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < bounds.size(); ++i) {
      cumulative += l.buckets[i];
      out.append("yorla_http_request_duration_seconds_bucket{" + label + ",le=\"" + Number(bounds[i]) + "\"} " +
                 std::to_string(cumulative) + "\n");
    }
    out.append("yorla_http_request_duration_seconds_bucket{" + label + ",le=\"+Inf\"} " + std::to_string(l.count) +
               "\n");
    out.append("yorla_http_request_duration_seconds_sum{" + label + "} " + Number(l.sum) + "\n");
    out.append("yorla_http_request_duration_seconds_count{" + label + "} " + std::to_string(l.count) + "\n");
  }
  Head(out, "yorla_rate_limited_total", "counter", "Requests refused by a rate limit, by scope.");
  // A scope without a refusal so far is written as 0, so both series exist from the start.
  for (const char* scope : {"address", "account"}) {
    const auto it = rateLimited_.find(scope);
    out.append("yorla_rate_limited_total{scope=\"")
        .append(scope)
        .append("\"} ")
        .append(std::to_string(it == rateLimited_.end() ? 0 : it->second))
        .append("\n");
  }
  return out;
}

}  // namespace gameserver
