/*
 * Turns request entries into JSON lines and appends them to a file, to standard output or nowhere,
 * as the name given to the constructor decides. Write formats its line before taking the mutex and
 * holds it only to write and flush, so lines from different threads don't mix. Reopen swaps the
 * stream under the same mutex, so no writer is using the old one when it is closed. Only a stream
 * opened here is owned, and so reopened and closed.
 */
#include "gameserver/AccessLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "gameserver/ServerLog.h"

namespace gameserver {
namespace {

/// Appended to, created readable by the owner and the group only: it names addresses and accounts.
std::FILE* OpenForAppend(const std::string& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "a");
  // fdopen takes the descriptor over only when it succeeds; otherwise it would leak.
  if (!f) ::close(fd);
  return f;
}

}  // namespace

AccessLog::AccessLog(const std::string& file) : file_(file) {
  if (file.empty()) return;
  if (file == "-") {
    out_ = stdout;
    return;
  }
  out_ = OpenForAppend(file);
  if (!out_) throw std::runtime_error("cannot open the access log " + file + ": " + std::strerror(errno));
  owned_ = true;
}

AccessLog::~AccessLog() {
  if (owned_) std::fclose(out_);
}

std::string AccessLog::Format(const Entry& e) {
  // The ordered type keeps the keys in the order written here. Times keep three decimals: 12.34567
  // becomes 12345.67, rounds to 12346 and is logged as 12.346.
  nlohmann::ordered_json j = {{"time", ServerLog::Rfc3339(std::chrono::system_clock::now())},
                              {"level", e.status >= 500 ? "error" : "info"},
                              {"address", e.address},
                              {"method", e.method},
                              {"path", e.path},
                              {"status", e.status},
                              {"ms", std::round(e.milliseconds * 1000) / 1000},
                              {"account", e.account},
                              {"bytes", e.bytes}};
  if (!e.error.empty()) j["error"] = e.error;
  // Invalid UTF-8, which a client's path can hold, is replaced; the default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AccessLog::Write(const Entry& e) {
  if (!out_) return;
  const std::string line = Format(e) + "\n";
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

void AccessLog::Reopen() {
  if (!owned_) return;
  // Opened before the old stream is closed, so a failure leaves out_ usable.
  std::FILE* fresh = OpenForAppend(file_);
  if (!fresh) {
    ServerLog::Error("cannot reopen the access log " + file_ + ": " + std::strerror(errno) +
                     "; still writing the old one");
    return;
  }
  std::lock_guard lock(mutex_);
  std::fclose(out_);
  out_ = fresh;
}

}  // namespace gameserver
