// Cycles per sample of the engine's work, whole and stage by stage:
//   stage_cycles [seconds]   (default 2: the measured stretch of the phrase)
// Hard tune (every note snapped, full strength) at 44.1 kHz on a sung-like
// phrase. The whole block runs on every vector path the machine has, with
// formant correction on and off; then each stage runs alone on the plain
// path, on the state the whole run left: formant analysis, formant synthesis
// (the driver's form, each sample's successor run ahead within the block),
// its guards, the pitch shifter and pitch detection (a hop's cost spread over
// its samples). A stage alone overlaps with nothing else, so the stages need
// not add up to the whole.
//
// The time stamp counter is read beside the run, and a chain of dependent
// integer additions (one cycle each) gives its ticks per cycle; every figure
// is the fastest of several repeats, which a busy machine disturbs least. It
// measures and prints; it asserts nothing.
#include <x86intrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "bench_workload.h"
#include "block_driver.h"
#include "correction_engine.h"
#include "denormal_guard.h"
#include "formant_correction.h"
#include "stages.h"
#include "vector_path.h"

namespace {

using tonequiver::CorrectionEngine;

constexpr uint32_t kRate = 44100;
constexpr int kRepeats = 7;

// The fewest ticks of `repeats` runs of `work`.
uint64_t fewestTicks(const std::function<void()>& work, int repeats = kRepeats) {
  uint64_t best = std::numeric_limits<uint64_t>::max();
  for (int r = 0; r < repeats; ++r) {
    const uint64_t start = __rdtsc();
    work();
    best = std::min<uint64_t>(best, __rdtsc() - start);
  }
  return best;
}

// Time stamp ticks per core cycle: 100000 dependent additions.
double ticksPerCycle() {
  const uint64_t ticks = fewestTicks([] {
    uint64_t x = 0;
    const uint64_t one = 1;
    for (int i = 0; i < 10000; ++i) {
      asm volatile(
          "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\t"
          "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0"
          : "+r"(x)
          : "r"(one));
    }
  });
  return static_cast<double>(ticks) / 100000.0;
}

void hardTune(CorrectionEngine& e, bool formantCorrection) {
  for (int32_t& note : e.paramNotes) note = 1;
  e.paramStrength = 1.0f;
  e.paramFormantCorrection = formantCorrection ? 1 : 0;
}

struct Phrase {
  std::vector<double> input;
  std::vector<double> left, right;
  size_t samples() const { return input.size(); }
};

// The whole phrase through the driver, in host blocks of `block` samples.
void runPhrase(CorrectionEngine& e, Phrase& p, size_t block = bench::kBlock) {
  for (size_t start = 0; start + block <= p.samples(); start += block) {
    tonequiver::processBlock(e, p.input.data() + start, p.left.data() + start,
                             p.right.data() + start, static_cast<uint32_t>(block));
  }
}

// The fewest ticks of `measured` through the driver after `warm`, on an
// engine set up afresh for every repeat.
uint64_t wholeRun(CorrectionEngine& e, Phrase& warm, Phrase& measured, bool formantCorrection,
                  size_t block = bench::kBlock) {
  uint64_t best = std::numeric_limits<uint64_t>::max();
  for (int r = 0; r < kRepeats; ++r) {
    tonequiver::setupEngine(e, kRate);
    hardTune(e, formantCorrection);
    runPhrase(e, warm);
    best = std::min(best, fewestTicks([&] { runPhrase(e, measured, block); }, 1));
  }
  return best;
}

Phrase silentAfter(const Phrase& voice, size_t samples) {
  Phrase p = voice;
  p.input.assign(samples, 0.0);
  p.left.assign(samples, 0.0);
  p.right.assign(samples, 0.0);
  return p;
}

void print(const char* what, uint64_t ticks, size_t samples, double perCycle) {
  std::printf("%-44s %8.1f\n", what,
              static_cast<double>(ticks) / perCycle / static_cast<double>(samples));
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  if (!(seconds > 0.0)) {
    std::fprintf(stderr, "usage: stage_cycles [seconds]\n");
    return 2;
  }
  Phrase phrase;
  phrase.input = testutil::sungLike(kRate, seconds + 1.0);
  phrase.left.assign(phrase.samples(), 0.0);
  phrase.right.assign(phrase.samples(), 0.0);
  // The first second brings the engine to its running state; the rest is measured.
  const size_t warm = kRate - kRate % bench::kBlock;
  Phrase measured;
  measured.input.assign(phrase.input.begin() + static_cast<long>(warm), phrase.input.end());
  measured.input.resize(measured.samples() - measured.samples() % bench::kBlock);
  measured.left.assign(measured.samples(), 0.0);
  measured.right.assign(measured.samples(), 0.0);
  const size_t n = measured.samples();

  const double perCycle = ticksPerCycle();
  std::printf("time stamp ticks per cycle %.3f; cycles per sample, hard tune, %u Hz\n", perCycle,
              kRate);

  // Whole blocks on every path. The engine is set up again before each repeat.
  CorrectionEngine e;
  for (const auto path : tonequiver::kVectorPaths) {
    if (!tonequiver::vectorPathSupported(path) || !tonequiver::forceVectorPath(path)) continue;
    for (const bool on : {true, false}) {
      const uint64_t best = wholeRun(e, phrase, measured, on);
      char what[64];
      std::snprintf(what, sizeof what, "block, %s, formant correction %s",
                    tonequiver::vectorPathName(path), on ? "on" : "off");
      print(what, best, n, perCycle);
    }
  }

  // The cliffs, on the path the machine chooses: host blocks of one sample,
  // and digital silence once the voice has died away (a second after it).
  tonequiver::forceVectorPath(tonequiver::chooseVectorPath(std::getenv("TONEQUIVER_VECTOR_PATH")));
  const uint64_t voice = wholeRun(e, phrase, measured, true);
  const uint64_t single = wholeRun(e, phrase, measured, true, 1);
  Phrase voiceThenSilence = phrase;
  voiceThenSilence.input.resize(phrase.samples() + kRate, 0.0);
  voiceThenSilence.input.resize(voiceThenSilence.samples() -
                                voiceThenSilence.samples() % bench::kBlock);
  voiceThenSilence.left.assign(voiceThenSilence.samples(), 0.0);
  voiceThenSilence.right.assign(voiceThenSilence.samples(), 0.0);
  Phrase silence = silentAfter(measured, n);
  const uint64_t silent = wholeRun(e, voiceThenSilence, silence, true);
  std::printf("%s path, formant correction on:\n",
              tonequiver::vectorPathName(tonequiver::activeVectorPath()));
  print("  blocks of 512, voice", voice, n, perCycle);
  print("  blocks of 1, voice", single, n, perCycle);
  print("  blocks of 512, silence after the voice", silent, n, perCycle);
  std::printf("  %-42s %8.2f\n  %-42s %8.2f\n", "blocks of 1 / blocks of 512",
              static_cast<double>(single) / static_cast<double>(voice), "silence / voice",
              static_cast<double>(silent) / static_cast<double>(voice));

  // The stages alone, on the plain path, from the state the phrase left.
  const tonequiver::DenormalGuard denormalGuard;
  tonequiver::setupEngine(e, kRate);
  hardTune(e, true);
  runPhrase(e, phrase);
  const uint32_t mask = e.bufSize - 1;
  std::vector<float> in(n), whitened(n), corrected(n);
  for (size_t i = 0; i < n; ++i) in[i] = static_cast<float>(measured.input[i]);

  print("formant analysis (plain path)", fewestTicks([&] {
          for (size_t start = 0; start < n; start += bench::kBlock) {
            const double* block = measured.input.data() + start;
            tonequiver::beginFormantBlock(e, block, bench::kBlock, true);
            for (uint32_t i = 0; i < static_cast<uint32_t>(bench::kBlock); ++i) {
              const uint32_t slot = static_cast<uint32_t>(start + i) & mask;
              whitened[start + i] = tonequiver::whitenFormants(e, block, i, in[start + i], slot);
            }
            tonequiver::endFormantBlock(e);
          }
        }),
        n, perCycle);
  print("formant synthesis (plain path)", fewestTicks([&] {
          for (size_t start = 0; start < n; start += bench::kBlock) {
            for (size_t i = start; i < start + bench::kBlock; ++i) {
              const uint32_t slot = static_cast<uint32_t>(i) & mask;
              corrected[i] = tonequiver::synthesiseFormantsInBlock(e, whitened[i], slot,
                                                                   i + 1 < start + bench::kBlock);
            }
          }
        }),
        n, perCycle);
  print("synthesis guards (plain path)", fewestTicks([&] {
          for (size_t i = 0; i < n; ++i) {
            corrected[i] = tonequiver::guardFormantSynthesis(e, corrected[i], in[i]);
          }
        }),
        n, perCycle);
  print("pitch shifter (plain path)", fewestTicks([&] {
          for (size_t i = 0; i < n; ++i) tonequiver::shiftPitch(e);
        }),
        n, perCycle);
  const uint32_t hop = tonequiver::hopSize(e);
  const size_t hops = std::max<size_t>(1, n / hop);
  print("pitch detection, per sample of a hop (plain)", fewestTicks([&] {
          for (size_t h = 0; h < hops; ++h) tonequiver::detectPitch(e);
        }),
        hops * hop, perCycle);
  return 0;
}
