/*
 * Sends each line to stderr unless muted, then to the attached sinks in the order they were added.
 * The list holds plain pointers and owns none of them.
 */
#include "engine/log/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
// Built on the first call, so a sink attached during static initialisation finds a ready list.
std::vector<LogSink*>& Sinks() {
  static std::vector<LogSink*> sinks;
  return sinks;
}
bool g_stderr = true;
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  if (g_stderr) {
    const char* prefix = level == LogLevel::Error ? "[error] " : level == LogLevel::Warning ? "[warning] " : "";
    // A string_view need not end in a null, so the precision bounds the read.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
  }
  // Index loop: a sink may attach or detach another sink while writing.
  auto& sinks = Sinks();
  for (size_t i = 0; i < sinks.size(); ++i) sinks[i]->Write(level, line);
}

void Log::AddSink(LogSink* sink) { Sinks().push_back(sink); }
void Log::RemoveSink(LogSink* sink) {
  auto& s = Sinks();
  // Drops every entry of a sink that was added twice.
  s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}
void Log::SetStderr(bool on) { g_stderr = on; }
bool Log::stderrOn() { return g_stderr; }

bool CaptureSink::Contains(std::string_view text) const { return Count(text) > 0; }
// Compares whole lines: "ab" does not count for "a".
int CaptureSink::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.text == text; }));
}
std::vector<std::string> CaptureSink::Texts() const {
  std::vector<std::string> out;
  for (auto& l : lines) out.push_back(l.text);
  return out;
}

}  // namespace engine
