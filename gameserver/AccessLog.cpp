#include "gameserver/AccessLog.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gameserver {

AccessLog::AccessLog(const std::string& file) {
  if (file.empty()) return;
  if (file == "-") {
    out_ = stdout;
    return;
  }
  out_ = std::fopen(file.c_str(), "a");
  if (!out_) throw std::runtime_error("cannot open the access log " + file);
  owned_ = true;
}

AccessLog::~AccessLog() {
  if (owned_) std::fclose(out_);
}

std::string AccessLog::Format(const Entry& e) {
  nlohmann::ordered_json j = {{"time", e.time},       {"address", e.address},
                              {"method", e.method},   {"path", e.path},
                              {"status", e.status},   {"ms", std::round(e.milliseconds * 1000) / 1000},
                              {"account", e.account}, {"bytes", e.bytes}};
  if (!e.error.empty()) j["error"] = e.error;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AccessLog::Write(const Entry& e) {
  if (!out_) return;
  const std::string line = Format(e) + "\n";
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

}  // namespace gameserver
