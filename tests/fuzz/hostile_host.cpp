// The hostile host: drives the built Tonequiver module through its entry
// point the way careless and malicious hosts do, in seeded episodes that can
// be replayed one by one, and checks every answer.
//
//   hostile_host [--plugin PATH] [--seed N] [--episode N] [--seconds S]
//                [--operations N] [--episodes N] [--instances N]
//                [--level-checks on|report|off] [--no-hostile-rates] [--one-thread]
//
// Without --episode it runs episodes 0, 1, 2, ... until the budget (seconds,
// calls or episodes, whichever ends first) is spent, then creates and destroys
// --instances instances and checks that the memory in use stays flat.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "episode.h"
#include "operation_trace.h"
#include "plugin_host.h"
#include "vst2/abi.h"

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

struct Budget {
  double seconds = 10.0;
  uint64_t operations = UINT64_MAX;
  long long episode = -1;  // a single episode to replay
  uint64_t instances = 1000;
  uint64_t episodes = UINT64_MAX;  // at most this many episodes
};

[[noreturn]] void usage(const char* problem) {
  std::fprintf(
      stderr,
      "hostile_host: %s\n"
      "usage: hostile_host [--plugin PATH] [--seed N] [--episode N] [--seconds S]\n"
      "                    [--operations N] [--episodes N] [--instances N]\n"
      "                    [--level-checks on|report|off] [--no-hostile-rates] [--one-thread]\n",
      problem);
  std::exit(2);
}

uint64_t number(const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);
  if (end == text || *end != '\0') usage("not a number");
  return value;
}

// Resident memory of this process, in bytes.
uint64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4096;
}

double megabytes(uint64_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Instances created, opened, run for a block and destroyed, over and over:
// the memory in use stays where it was after the first ones. The caller keeps
// the module loaded, or this would measure what each load of the module costs.
double instanceGrowth(const std::string& path, uint64_t instances) {
  const uint64_t warmUp = instances / 10;
  uint64_t settled = 0;
  for (uint64_t i = 0; i < instances; ++i) {
    if (i == warmUp) settled = residentBytes();
    std::string error;
    auto plugin = vsthost::Plugin::load(path, error);
    if (plugin == nullptr) fuzz::fail("instance %" PRIu64 " does not load: %s", i, error.c_str());
    fuzz::trace("instance %" PRIu64 ": open, resume, one block, close", i);
    plugin->open();
    plugin->setSampleRate(i % 2 == 0 ? 44100.0 : 96000.0);
    plugin->resume();
    float in[256] = {}, out0[256], out1[256];
    float* inputs[2] = {in, in};
    float* outputs[2] = {out0, out1};
    plugin->processReplacing(inputs, outputs, 256);
  }
  return megabytes(residentBytes() - std::min(residentBytes(), settled));
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::RunOptions options;
  options.plugin = TONEQUIVER_PLUGIN_PATH;
  Budget budget;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto argument = [&] {
      if (i + 1 >= argc) usage("an option lacks its argument");
      return argv[++i];
    };
    if (option == "--plugin") {
      options.plugin = argument();
    } else if (option == "--seed") {
      options.seed = number(argument());
    } else if (option == "--episode") {
      budget.episode = static_cast<long long>(number(argument()));
    } else if (option == "--seconds") {
      budget.seconds = std::strtod(argument(), nullptr);
    } else if (option == "--episodes") {
      budget.episodes = number(argument());
    } else if (option == "--operations") {
      budget.operations = number(argument());
    } else if (option == "--instances") {
      budget.instances = number(argument());
    } else if (option == "--level-checks") {
      const std::string mode = argument();
      if (mode == "on") {
        options.levelChecks = fuzz::LevelChecks::on;
      } else if (mode == "report") {
        options.levelChecks = fuzz::LevelChecks::report;
      } else if (mode == "off") {
        options.levelChecks = fuzz::LevelChecks::off;
      } else {
        usage("--level-checks takes on, report or off");
      }
    } else if (option == "--one-thread") {
      options.secondThread = false;
    } else if (option == "--no-hostile-rates") {
      options.hostileRates = false;
    } else {
      usage("unknown option");
    }
  }
  fuzz::printTraceOnDeath();

  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  // One instance stays loaded for the whole run, so that the module itself is
  // loaded once and the memory checks see what instances cost.
  std::string error;
  auto keepLoaded = vsthost::Plugin::load(options.plugin, error);
  if (keepLoaded == nullptr) usage(error.c_str());
  fuzz::RunTotals totals;
  const uint64_t first = budget.episode >= 0 ? static_cast<uint64_t>(budget.episode) : 0;
  uint64_t episode = first;
  uint64_t settled = 0;
  constexpr uint64_t kSettleEpisodes = 20;
  auto budgetLeft = [&] {
    if (budget.episode >= 0) return episode == first;
    return elapsed() < budget.seconds && totals.calls < budget.operations &&
           episode < budget.episodes;
  };
  while (budgetLeft()) {
    char replay[256];
    std::snprintf(replay, sizeof replay,
                  "hostile_host --seed %" PRIu64 " --episode %" PRIu64 "%s%s%s", options.seed,
                  episode,
                  options.levelChecks == fuzz::LevelChecks::off ? " --level-checks off" : "",
                  options.hostileRates ? "" : " --no-hostile-rates",
                  options.secondThread ? "" : " --one-thread");
    fuzz::setReplayLine(replay);
    fuzz::runEpisode(options, episode, totals);
    ++episode;
    if (episode - first == kSettleEpisodes) settled = residentBytes();
  }
  const uint64_t afterEpisodes = residentBytes();

  fuzz::setReplayLine("hostile_host --operations 0 --instances N (the instance phase)");
  const double instanceMb =
      budget.episode < 0 ? instanceGrowth(options.plugin, budget.instances) : 0.0;
  keepLoaded.reset();
  // Loading and unloading the module itself, reported but not judged.
  const double reloadMb =
      budget.episode < 0 ? instanceGrowth(options.plugin, budget.instances / 10) : 0.0;
  const double episodesMb =
      settled > 0 ? megabytes(afterEpisodes - std::min(afterEpisodes, settled)) : 0.0;

  std::printf("hostile host, seed %" PRIu64 ": %" PRIu64 " episodes, %" PRIu64 " calls, %" PRIu64
              " samples in %.1f s\n",
              options.seed, episode - first, totals.calls, totals.samples, elapsed());
  std::printf("memory: %+.1f MB over the episodes after the first %" PRIu64
              ", %+.1f MB over %" PRIu64 " instances\n",
              episodesMb, kSettleEpisodes, instanceMb, budget.episode < 0 ? budget.instances : 0);
  std::printf("module loaded and unloaded %" PRIu64 " times: %+.1f MB\n",
              budget.episode < 0 ? budget.instances / 10 : 0, reloadMb);
  int status = 0;
  for (const auto& [name, finding] : {std::pair{"non-finite outputs", totals.nonFinite},
                                      std::pair{"outputs over 8x", totals.overLevel}}) {
    if (finding.count == 0) continue;
    std::printf("%s: %" PRIu64
                " samples, worst %g against an input peak of %g (ratio %g), episode %" PRIu64 "\n",
                name, finding.count, finding.worstOutput, finding.worstPeak, finding.worstRatio,
                finding.episode);
  }
#if !defined(FUZZ_ADDRESS_SANITIZER)
  // The address sanitizer holds freed memory back, and reports leaks itself.
  constexpr double kFlatMb = 64.0;
  if (episodesMb > kFlatMb || instanceMb > kFlatMb) {
    std::printf("memory is not flat: more than %.0f MB grown\n", kFlatMb);
    status = 1;
  }
#endif
  return status;
}
