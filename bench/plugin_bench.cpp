// Cost of the whole plug-in per sample, through its 64-bit processing callback,
// as a host calls it: blocks of 512 samples of a sung-like phrase or of the
// silence after a loud note, with default settings and with hard tune.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_workload.h"

namespace {

using bench::Setting;
using bench::Signal;

void pluginPerSample(benchmark::State& state, double rate, Signal which, Setting setting) {
  bench::Workload workload(rate, which, setting);
  if (!workload.loaded()) {
    state.SkipWithError(workload.error().c_str());
    return;
  }
  int64_t samples = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(workload.processBlock());
    samples += bench::kBlock;
  }
  // Printed as time per sample, e.g. "72.7ns".
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void registerAll() {
  const std::pair<Setting, const char*> settings[] = {
      {Setting::kDefault, "default"},
      {Setting::kHardTune, "hard_tune"},
      {Setting::kHardTuneNoFormant, "hard_tune_formant_off"}};
  const std::pair<Signal, const char*> signals[] = {{Signal::kSung, "sung"},
                                                    {Signal::kSilenceAfterNote, "silence"}};
  for (double rate : {44100.0, 96000.0}) {
    for (const auto& [setting, settingName] : settings) {
      for (const auto& [signal, signalName] : signals) {
        const std::string name = std::string("plugin/") + std::to_string(static_cast<int>(rate)) +
                                 "/" + settingName + "/" + signalName;
        benchmark::RegisterBenchmark(name.c_str(), pluginPerSample, rate, signal, setting)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
