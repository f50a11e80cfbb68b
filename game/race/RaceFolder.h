#pragma once
#include <filesystem>
#include <string>

struct RaceRecording;

/// The player's own race records in the data folder ("races/" in the prefs folder): the last `kKept` races as
/// "race-TIME-N.race", and the ones the player chose to keep as "saved-TIME-N.race", which are never pruned. No folder
/// set (tests, the trainer, a replay): nothing is written. Main thread only.
class RaceFolder {
 public:
  static constexpr int kKept = 20;

  /// Where records go from now on; empty for nowhere.
  static void SetDirectory(std::filesystem::path dir);
  static const std::filesystem::path& Directory();
  /// Writes the record of a race just finished and prunes the oldest past kKept. Answers the file, or empty (with a
  /// log line) when it could not be written.
  static std::filesystem::path Keep(const RaceRecording& recording);
  /// Writes a record the player keeps. Answers the file, or empty with a log line.
  static std::filesystem::path Save(const RaceRecording& recording);

 private:
  static std::filesystem::path Write(const RaceRecording& recording, const std::string& prefix);
};
