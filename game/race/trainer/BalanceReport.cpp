/*
 * Boils recorded races down to one set of figures per tier and renders those figures as a text
 * table or as JSON. Summarize passes over the races once, adding to running totals per brain and
 * per chunk, and only then divides them into shares and means. The two formatters compute nothing
 * new from the races: they read finished TierReport values, so a figure has to be filled in by
 * Summarize before either can show it. Shares stay fractions from 0 to 1 in the reports and in the
 * JSON, and become percentages only in the text table.
 */
#include "game/race/trainer/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

namespace {
// Seconds, and a finish at exactly this time still counts. The table heading, the JSON key and the
// field name spell out 120, so they have to change along with it.
constexpr float kWithin = 120;

double Mean(const std::vector<double>& v) {
  if (v.empty()) return 0;
  double s = 0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}
// Sample standard deviation, dividing by n - 1, which is why fewer than two values give 0. For
// 100, 110 and 120 the mean is 110, the squares sum to 200, and the root of 200 / 2 is 10.
double Spread(const std::vector<double>& v) {
  if (v.size() < 2) return 0;
  const double m = Mean(v);
  double s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return std::sqrt(s / static_cast<double>(v.size() - 1));
}
// Takes its own copy because sorting reorders it. An even count averages the two middle values:
// 10, 20, 40, 50 gives 30.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
// Also serves for averages, where the result may exceed 1: 15 deaths over 10 racers is 1.5. The
// cast keeps the division from dropping the fraction.
double Share(int part, int whole) { return whole > 0 ? static_cast<double>(part) / whole : 0; }
}  // namespace

TierReport Summarize(const std::string& tier, const std::vector<RaceRecord>& races) {
  TierReport r;
  r.tier = tier;
  r.races = static_cast<int>(races.size());
  // Whole-number totals for one brain. A trial here is one racer in one race, so a brain driving
  // five balls adds five trials but one race.
  struct Acc {
    int races = 0, trials = 0, finished = 0, within = 0, deaths = 0, fevers = 0, withFever = 0, places = 0;
    int wins = 0, top3 = 0, last = 0, stuck = 0;
    std::vector<double> times;
  };
  // The map iterates by name, so the order in which brains were first met is kept separately.
  std::vector<std::string> order;
  std::map<std::string, Acc> acc;
  std::map<std::string, ChunkSummary> chunks;
  int shown = 0, playerDone = 0, early = 0;
  std::vector<double> lengths;
  for (const RaceRecord& race : races) {
    // Starts empty for each race, so that a brain's race count rises once however many of the
    // balls it drives.
    std::map<std::string, bool> inRace;
    for (const BallTrial& t : race.balls) {
      // Has to come before the lookup below, which creates the entry and would make every brain
      // look already known.
      if (!acc.count(t.brain)) order.push_back(t.brain);
      Acc& a = acc[t.brain];
      if (!inRace[t.brain]) {
        inRace[t.brain] = true;
        ++a.races;
      }
      ++a.trials;
      a.deaths += t.deaths;
      a.fevers += t.fevers;
      // Comparisons add 0 or 1: a racer with 3 fevers adds 3 to the total but 1 here.
      a.withFever += t.fevers > 0;
      a.places += t.place;
      a.wins += t.place == 1;
      a.top3 += t.place <= 3;
      // The last place depends on the field of this race: 10 with ten balls, 8 with eight.
      a.last += t.place == static_cast<int>(race.balls.size());
      a.stuck += t.stuck;
      // Only finishers contribute times, so the mean, median and slowest say nothing of racers
      // that never arrived; the finished share has to be read beside them.
      if (t.finished) {
        ++a.finished;
        a.within += t.finishTime <= kWithin;
        a.times.push_back(t.finishTime);
      }
    }
    for (const ChunkTrial& c : race.chunks) {
      ChunkSummary& s = chunks[c.name];
      s.name = c.name;
      // Counts entries, not races: a chunk listed twice in one race is laid twice.
      ++s.laid;
      s.deaths += c.deaths;
      s.playerDeaths += c.playerDeaths;
      s.held += c.held;
    }
    shown += race.resultShown;
    early += race.resultShown && !race.timedOut;
    playerDone += race.playerFinished;
    lengths.push_back(race.raceLength);
    r.longestRace = std::max(r.longestRace, static_cast<double>(race.raceLength));
    // The delay has a meaning only when both moments happened; otherwise it is just the default 0.
    if (race.playerFinished && race.resultShown)
      r.longestResultDelay = std::max(r.longestResultDelay, static_cast<double>(race.resultDelay));
  }
  for (const std::string& name : order) {
    const Acc& a = acc[name];
    BrainSummary b;
    b.brain = name;
    b.races = a.races;
    b.trials = a.trials;
    b.finishedShare = Share(a.finished, a.trials);
    // Divided by all racers, not by finishers: 6 in time out of 8 finished and 10 started gives
    // 0.6.
    b.within120Share = Share(a.within, a.trials);
    b.meanTime = Mean(a.times);
    b.spread = Spread(a.times);
    b.medianTime = Median(a.times);
    // On an empty list max_element returns the end, which must not be dereferenced.
    b.slowest = a.times.empty() ? 0 : *std::max_element(a.times.begin(), a.times.end());
    // The divisor is racers, not races: five racers of one brain with 10 deaths between them in a
    // single race give 2.
    b.deathsPerRace = Share(a.deaths, a.trials);
    b.feversPerRace = Share(a.fevers, a.trials);
    b.feverShare = Share(a.withFever, a.trials);
    b.meanPlace = Share(a.places, a.trials);
    b.winShare = Share(a.wins, a.trials);
    b.top3Share = Share(a.top3, a.trials);
    b.lastShare = Share(a.last, a.trials);
    b.stuckShare = Share(a.stuck, a.trials);
    r.brains.push_back(b);
  }
  for (auto& [name, c] : chunks) r.chunks.push_back(c);
  // The chunks arrive in name order from the map, and the stable sort keeps that order where
  // deaths and held are both equal.
  std::stable_sort(r.chunks.begin(), r.chunks.end(), [](const ChunkSummary& a, const ChunkSummary& b) {
    return a.deaths != b.deaths ? a.deaths > b.deaths : a.held > b.held;
  });
  r.resultShare = Share(shown, r.races);
  r.beforeTimeoutShare = Share(early, r.races);
  // Races without a result are included, with the length their record carries.
  r.meanRaceLength = Mean(lengths);
  r.medianRaceLength = Median(lengths);
  r.playerFinishedShare = Share(playerDone, r.races);
  return r;
}

std::string FormatReport(const std::vector<TierReport>& tiers, const std::string& header) {
  std::string out = header + "\n";
  // Reused for each row; snprintf cuts a row at 511 characters instead of writing past the end.
  // The header is appended directly and has no such limit.
  char line[512];
  for (const TierReport& t : tiers) {
    std::snprintf(line, sizeof line,
                  "\n%s: %d races; result shown in %.1f%% (%.1f%% before the time-out), race length mean %.1f s, "
                  "median %.1f s, longest %.1f s; player finished %.1f%%, result at most %.2f s after the player's "
                  "finish\n",
                  t.tier.c_str(), t.races, 100 * t.resultShare, 100 * t.beforeTimeoutShare, t.meanRaceLength,
                  t.medianRaceLength, t.longestRace, 100 * t.playerFinishedShare, t.longestResultDelay);
    out += line;
    out +=
        "  brain          races  racers  finished  in 120 s   mean s  spread  median  slowest  deaths/race  "
        "fevers/race  fever share  mean place    won  top 3   last  stuck\n";
    for (const BrainSummary& b : t.brains) {
      std::snprintf(line, sizeof line,
                    "  %-13s %6d %7d   %6.1f%%   %6.1f%%  %7.1f %7.1f %7.1f %8.1f %12.2f %12.2f %11.1f%% %11.2f "
                    "%5.1f%% %5.1f%% %5.1f%% %5.1f%%\n",
                    b.brain.c_str(), b.races, b.trials, 100 * b.finishedShare, 100 * b.within120Share, b.meanTime,
                    b.spread, b.medianTime, b.slowest, b.deathsPerRace, b.feversPerRace, 100 * b.feverShare,
                    b.meanPlace, 100 * b.winShare, 100 * b.top3Share, 100 * b.lastShare, 100 * b.stuckShare);
      out += line;
    }
    out += "  chunk               laid  deaths  deaths/laid  player's/laid  held > 30 s\n";
    for (const ChunkSummary& c : t.chunks) {
      // A double, so that 3 deaths over 2 laid prints 1.50 and not 1; the 1 in place of zero
      // avoids dividing by zero.
      const double laid = c.laid ? c.laid : 1;
      std::snprintf(line, sizeof line, "  %-18s %5d %7d %12.2f %14.2f %12d\n", c.name.c_str(), c.laid, c.deaths,
                    c.deaths / laid, c.playerDeaths / laid, c.held);
      out += line;
    }
  }
  return out;
}

std::string FormatReportJson(const std::vector<TierReport>& tiers, const std::string& header) {
  // The ordered variant writes keys in the order they are added here; the plain json type would
  // sort them by name.
  nlohmann::ordered_json doc;
  doc["run"] = header;
  // Made an array explicitly, so that no tiers gives [] and not null. The brains and chunks below
  // need the same.
  doc["tiers"] = nlohmann::ordered_json::array();
  for (const TierReport& t : tiers) {
    nlohmann::ordered_json jt;
    jt["tier"] = t.tier;
    jt["races"] = t.races;
    jt["result_share"] = t.resultShare;
    jt["before_timeout_share"] = t.beforeTimeoutShare;
    jt["race_length_mean"] = t.meanRaceLength;
    jt["race_length_median"] = t.medianRaceLength;
    jt["race_length_longest"] = t.longestRace;
    jt["player_finished_share"] = t.playerFinishedShare;
    jt["result_delay_longest"] = t.longestResultDelay;
    jt["brains"] = nlohmann::ordered_json::array();
    // Each braced list of pairs that start with a string becomes one JSON object, appended as a
    // single element.
    for (const BrainSummary& b : t.brains)
      jt["brains"].push_back({{"brain", b.brain},
                              {"races", b.races},
                              {"racers", b.trials},
                              {"finished_share", b.finishedShare},
                              {"within_120s_share", b.within120Share},
                              {"finish_time_mean", b.meanTime},
                              {"finish_time_spread", b.spread},
                              {"finish_time_median", b.medianTime},
                              {"finish_time_slowest", b.slowest},
                              {"deaths_per_race", b.deathsPerRace},
                              {"fevers_per_race", b.feversPerRace},
                              {"fever_share", b.feverShare},
                              {"mean_place", b.meanPlace},
                              {"won_share", b.winShare},
                              {"top3_share", b.top3Share},
                              {"last_share", b.lastShare},
                              {"stuck_share", b.stuckShare}});
    jt["chunks"] = nlohmann::ordered_json::array();
    for (const ChunkSummary& c : t.chunks)
      jt["chunks"].push_back({{"chunk", c.name},
                              {"laid", c.laid},
                              {"deaths", c.deaths},
                              {"player_deaths", c.playerDeaths},
                              {"held_over_30s", c.held}});
    doc["tiers"].push_back(jt);
  }
  return doc.dump(2) + "\n";
}
