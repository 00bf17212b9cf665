// Cost per sample of the formant synthesis' guards (recent peaks, runaway
// check, low cut, level guard, peak bound), alone, on a sung-like signal whose
// corrected version is a little louder than the dry one, so the level guard
// works.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "correction_engine.h"
#include "recent_input.h"
#include "stages.h"

namespace {

void guards(benchmark::State& state) {
  const auto rate = static_cast<uint32_t>(state.range(0));
  tonequiver::CorrectionEngine engine;
  tonequiver::setupEngine(engine, rate);
  std::vector<float> dry(static_cast<size_t>(rate));
  double phase = 0.0;
  for (size_t i = 0; i < dry.size(); ++i) {
    phase += (180.0 + 20.0 * std::sin(static_cast<double>(i) * 3e-4)) / rate;
    double s = 0.0;
    for (int k = 1; k <= 8; ++k) s += std::sin(2.0 * M_PI * k * phase) / k;
    dry[i] = static_cast<float>(0.2 * s);
  }
  size_t i = 0;
  for (auto _ : state) {
    const float in = dry[i];
    tonequiver::trackRecentPeaks(engine, in);
    float out = tonequiver::guardFormantSynthesis(engine, 1.3f * in, in);
    benchmark::DoNotOptimize(out);
    if (++i == dry.size()) i = 0;
  }
  state.counters["per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(guards)->Arg(44100)->Arg(96000);
BENCHMARK_MAIN();
