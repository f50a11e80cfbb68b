#pragma once
#include <string>
#include <vector>

#include "game/race/trainer/TrialRecorder.h"

/// One trial: every racer's record, the chunks laid, and how the race itself went.
struct RaceRecord {
  std::vector<BallTrial> balls;
  std::vector<ChunkTrial> chunks;
  /// Seconds from the start until the race showed its result (the trial limit when it never did).
  float raceLength = 0;
  /// Seconds of the trial after the countdown, whatever ended it.
  float trialLength = 0;
  bool resultShown = false;
  /// The race's time-out ended it (the player's and everybody's finish did not come first).
  bool timedOut = false;
  bool playerFinished = false;
  /// Seconds from the player's finish to the result (when both happened).
  float resultDelay = 0;
};

/// One brain's figures over the trials of a tier.
struct BrainSummary {
  std::string brain;
  int races = 0;   // races it took part in
  int trials = 0;  // racers it drove, over all those races
  double finishedShare = 0, within120Share = 0;
  double meanTime = 0, spread = 0, medianTime = 0, slowest = 0;  // over finished trials
  double deathsPerRace = 0, feversPerRace = 0, feverShare = 0, meanPlace = 0;
  /// Of its racers: first, in the first three, last of the race; held over 30 s in one chunk's stretch.
  double winShare = 0, top3Share = 0, lastShare = 0, stuckShare = 0;
};

struct ChunkSummary {
  std::string name;
  int laid = 0, deaths = 0, playerDeaths = 0, held = 0;
};

/// A tier's balance: per brain, per chunk, and the races' own lengths.
struct TierReport {
  std::string tier;
  int races = 0;
  std::vector<BrainSummary> brains;
  std::vector<ChunkSummary> chunks;  // the most deadly first
  double resultShare = 0;            // races that showed a result before the limit
  double beforeTimeoutShare = 0;     // races that ended before the race's own time-out
  double meanRaceLength = 0, medianRaceLength = 0, longestRace = 0;
  double playerFinishedShare = 0, longestResultDelay = 0;
};

/// Sums up the trials of one tier. Brains appear in the order first met; chunks sorted by deaths, then held.
TierReport Summarize(const std::string& tier, const std::vector<RaceRecord>& races);

/// The report as a text table (a header line, then per tier: the races, the brains, the chunks).
std::string FormatReport(const std::vector<TierReport>& tiers, const std::string& header);
/// The same figures as one JSON document.
std::string FormatReportJson(const std::vector<TierReport>& tiers, const std::string& header);
