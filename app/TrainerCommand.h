#pragma once
#include <optional>
#include <string>

/// `yorla --headless --train ...`: runs the batch trainer and prints its balance report on stdout (JSON with
/// `json`). Exit 0, or 2 with a one-line message for a tier name that is neither a tier nor "all" or for data that
/// does not load.
int RunTrainerCommand(const std::string& tier, int races, std::optional<unsigned> seed, const std::string& brain,
                      const std::string& player, bool json);
