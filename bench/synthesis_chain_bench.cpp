// Cost per sample of the formant synthesis alone (the lattice's zero-input
// and response passes, the quotient, the state update, the de-emphasis and
// the fade), which is one serial chain from each sample's reconstructed input
// to the next. The residual of a sung-like phrase is fed back through the very
// coefficients that made it, as with no pitch change, so the lattice stays
// in its usual range. A chain of dependent integer additions, one cycle each,
// gives the length of a cycle, so the figures read in cycles per sample too.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_workload.h"
#include "correction_engine.h"
#include "denormal_guard.h"
#include "stages.h"

namespace {

constexpr uint32_t kRate = 44100;

// An engine whose coefficient history holds the analysis of a sung-like
// phrase, and that phrase's residual, slot by slot.
struct SynthesisWorkload {
  tonequiver::CorrectionEngine engine;
  std::vector<float> residual;

  explicit SynthesisWorkload(float warp) {
    tonequiver::setupEngine(engine, kRate);
    engine.paramFormantWarp = warp;
    tonequiver::prepareFormantSynthesis(engine);
    const std::vector<double> input = testutil::sungLike(kRate, 1.0);
    residual.assign(engine.bufSize, 0.0f);
    for (size_t i = 0; i < input.size(); ++i) {
      const auto slot = static_cast<uint32_t>(i % engine.bufSize);
      residual[slot] = tonequiver::analyseFormants(engine, static_cast<float>(input[i]), slot);
    }
  }
};

void synthesisChain(benchmark::State& state) {
  const tonequiver::DenormalGuard denormalGuard;
  SynthesisWorkload workload(static_cast<float>(state.range(0)) / 4.0f);
  tonequiver::CorrectionEngine& engine = workload.engine;
  const uint32_t mask = engine.bufSize - 1;
  uint32_t slot = 0;
  for (auto _ : state) {
    // One block's worth per iteration keeps the timer's own cost out.
    for (int32_t i = 0; i < bench::kBlock; ++i) {
      const float out = tonequiver::synthesiseFormants(engine, workload.residual[slot], slot);
      benchmark::DoNotOptimize(out);
      slot = (slot + 1) & mask;
    }
  }
  state.counters["per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations() * bench::kBlock),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

#if defined(__x86_64__)
// 1000 dependent additions per iteration: per_add is the length of one cycle.
void cycleLength(benchmark::State& state) {
  uint64_t x = 0;
  const uint64_t one = 1;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      asm volatile(
          "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\t"
          "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0"
          : "+r"(x)
          : "r"(one));
    }
  }
  benchmark::DoNotOptimize(x);
  state.counters["per_add"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(cycleLength);
#endif

}  // namespace

// The argument is 4 times "Formant warp".
BENCHMARK(synthesisChain)->Arg(0)->Arg(4)->Arg(-3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
