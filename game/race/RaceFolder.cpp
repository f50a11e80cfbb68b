/*
 * Stores race recordings as text files, one per race, named by prefix, UTC time and a running
 * number. Keep and Save both go through Write and differ in the prefix; Keep then lists the folder
 * and deletes the surplus. They share one directory path, and while it is empty both return an
 * empty path without touching the disk.
 */
#include "game/race/RaceFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/log/Log.h"
#include "game/rules/RaceRecording.h"

namespace fs = std::filesystem;

namespace {

fs::path& Dir() {
  // Built on first use, so the path exists whenever a caller first asks for it.
  static fs::path dir;
  return dir;
}

/// UTC to the millisecond, so names sort in the order the races were run.
std::string Stamp() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  // Zero-padded fixed widths make name order equal time order: 9:05:07 becomes 090507, which sorts
  // before 101500.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace

void RaceFolder::SetDirectory(fs::path dir) { Dir() = std::move(dir); }
const fs::path& RaceFolder::Directory() { return Dir(); }

fs::path RaceFolder::Write(const RaceRecording& recording, const std::string& prefix) {
  if (Dir().empty()) return {};
  std::error_code ec;
  fs::create_directories(Dir(), ec);
  fs::permissions(Dir(), fs::perms::owner_all, fs::perm_options::replace, ec);
  // The time, then a number that grows within the process: names sort in the order the records were written, even
  // two in one millisecond.
  static unsigned sequence = 0;
  fs::path file;
  // The number wraps to 000000 after 999999; a name already on disk is passed over for the next
  // one.
  do {
    char n[16];
    std::snprintf(n, sizeof n, "-%06u", ++sequence % 1000000);
    file = Dir() / (prefix + Stamp() + n + ".race");
  } while (fs::exists(file, ec));
  // Written aside and renamed, so a crash leaves a whole record or none.
  const fs::path part = file.string() + ".partial";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << recording.ToText() << '\n';
    // Small writes may sit in the stream's buffer, so a full disk can show only at this flush.
    if (!out.flush()) {
      engine::Log::Warning("Race record not written: " + part.string());
      fs::remove(part, ec);
      return {};
    }
  }
  fs::rename(part, file, ec);
  if (ec) {
    engine::Log::Warning("Race record not written: " + file.string() + ": " + ec.message());
    fs::remove(part, ec);
    return {};
  }
  return file;
}

fs::path RaceFolder::Keep(const RaceRecording& recording) {
  fs::path file = Write(recording, "race-");
  if (file.empty()) return file;
  std::vector<fs::path> races;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Dir(), ec)) {
    const std::string name = entry.path().filename().string();
    // Leaves out "saved-" files, and also "race-….race.partial", whose extension is ".partial".
    if (name.rfind("race-", 0) == 0 && entry.path().extension() == ".race") races.push_back(entry.path());
  }
  std::sort(races.begin(), races.end());
  // Adding kKept to i avoids unsigned underflow on short lists: 22 races delete indexes 0 and 1, 5
  // races delete none.
  for (size_t i = 0; i + kKept < races.size(); ++i) fs::remove(races[i], ec);
  return file;
}

fs::path RaceFolder::Save(const RaceRecording& recording) {
  fs::path file = Write(recording, "saved-");
  if (!file.empty()) engine::Log::Info("Race record saved: " + file.string());
  return file;
}
