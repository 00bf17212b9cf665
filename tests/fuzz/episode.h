// One episode of the hostile host: a fresh instance of the plug-in driven by
// one seeded stream of requests, parameter accesses and processing calls,
// every answer checked, then closed.
#pragma once

#include <cstdint>
#include <string>

#include "output_judge.h"

namespace fuzz {

struct RunOptions {
  std::string plugin;
  uint64_t seed = 1;
  LevelChecks levelChecks = LevelChecks::on;
  bool hostileRates = true;  // rates outside any host's range: 0, negative, NaN, huge
  // Parameters, texts and chunks from a second thread while blocks run; without
  // it they run between the blocks and an episode replays exactly.
  bool secondThread = true;
};

struct RunTotals {
  uint64_t calls = 0;    // dispatcher, parameter and processing calls
  uint64_t samples = 0;  // frames processed, per channel
  LevelFinding nonFinite;
  LevelFinding overLevel;
};

// Runs episode `episode` of the run; fails the process on the first failed
// check (the level checks as the options say).
void runEpisode(const RunOptions& options, uint64_t episode, RunTotals& totals);

}  // namespace fuzz
