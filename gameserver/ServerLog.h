#pragma once
// The server's own lines on standard error (start, stop, failures), each with an RFC 3339 UTC time to the
// millisecond and a level, so that a line reads the same in a terminal, a file or the journal.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace gameserver {

enum class LogLevel { Debug, Info, Warning, Error };

namespace ServerLog {

/// Lines below `level` are dropped (Info by default). Set once at start, before any thread writes.
void SetLevel(LogLevel level);
std::optional<LogLevel> ParseLevel(std::string_view name);
std::string_view LevelName(LogLevel level);

void Write(LogLevel level, std::string_view line);
inline void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
inline void Info(std::string_view line) { Write(LogLevel::Info, line); }
inline void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
inline void Error(std::string_view line) { Write(LogLevel::Error, line); }

/// "2024-05-01T03:00:00.123Z".
std::string Rfc3339(std::chrono::system_clock::time_point t);

/// Sends the lines of the engine's log (the rules shared with the game write some) here, its informational chatter
/// as Debug, and stops it writing to standard error on its own. Call once at start, before any thread runs.
void TakeOverEngineLog();

}  // namespace ServerLog
}  // namespace gameserver
