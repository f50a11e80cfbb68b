#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Receives every log line; attach with Log::AddSink, detach before the sink dies.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

/// The engine log. Lines go to stderr (unless muted) and to every attached sink, on the main thread. The process's,
/// not an engine's: stderr is the process's, and yorla-server, which has no engine, writes to it too.
class Log {
 public:
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  static void AddSink(LogSink* sink);
  static void RemoveSink(LogSink* sink);
  /// Headless runs and tests may mute stderr; sinks still receive every line.
  static void SetStderr(bool on);
  static bool stderrOn();
};

/// Mutes stderr while it lives (a test, a batch of trials), then sets it back as it was.
class StderrMute {
 public:
  StderrMute() : was_(Log::stderrOn()) { Log::SetStderr(false); }
  ~StderrMute() { Log::SetStderr(was_); }
  StderrMute(const StderrMute&) = delete;
  StderrMute& operator=(const StderrMute&) = delete;

 private:
  bool was_;
};

/// Keeps every line for tests; attaches itself for its lifetime.
class CaptureSink : public LogSink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  CaptureSink() { Log::AddSink(this); }
  ~CaptureSink() override { Log::RemoveSink(this); }
  void Write(LogLevel level, std::string_view line) override { lines.push_back({level, std::string(line)}); }

  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  std::vector<std::string> Texts() const;
  void Clear() { lines.clear(); }

  std::vector<Line> lines;
};

}  // namespace engine
