/*
 * Writes levelled, timestamped lines to standard error and routes the engine's log through the
 * same path. Each line reaches Write, which drops it below one process-wide threshold and
 * otherwise stamps it in UTC. The threshold is a plain variable without a lock, so SetLevel
 * belongs before other threads start.
 */
#include "gameserver/ServerLog.h"

#include <cstdio>
#include <ctime>

#include "engine/log/Log.h"

namespace gameserver::ServerLog {
namespace {

LogLevel threshold = LogLevel::Info;

class EngineSink : public engine::LogSink {
 public:
  void Write(engine::LogLevel level, std::string_view line) override {
    ServerLog::Write(level == engine::LogLevel::Error     ? LogLevel::Error
                     : level == engine::LogLevel::Warning ? LogLevel::Warning
                                                          : LogLevel::Debug,
                     line);
  }
};

}  // namespace

void SetLevel(LogLevel level) { threshold = level; }

std::optional<LogLevel> ParseLevel(std::string_view name) {
  // LevelName supplies the spellings, so parsing and printing stay in step. Case matters: "INFO"
  // gives nullopt.
  for (const LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    if (LevelName(l) == name) return l;
  return std::nullopt;
}

std::string_view LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

std::string Rfc3339(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  // Before 1970 the count is negative and division truncates toward zero, so -1500 ms must become
  // second -2 plus 500 ms.
  const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>((ms % 1000 + 1000) % 1000));
  return text;
}

void Write(LogLevel level, std::string_view line) {
  // Relies on the enumerators' order, so a new level must be declared at its rank.
  if (level < threshold) return;
  const std::string time = Rfc3339(std::chrono::system_clock::now());
  // One call per line: stdio locks the stream, so lines of several threads never interleave.
  std::fprintf(stderr, "%s %s %.*s\n", time.c_str(), LevelName(level).data(), static_cast<int>(line.size()),
               line.data());
}

void TakeOverEngineLog() {
  // Static, because the engine's log receives a pointer to it that must outlive this call.
  static EngineSink sink;
  engine::Log::SetStderr(false);
  engine::Log::AddSink(&sink);
}

}  // namespace gameserver::ServerLog
