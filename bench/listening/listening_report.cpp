// Compares an effect's output file with its input file the way a listener
// would notice faults: level jumps, a rising peak, energy below 20 Hz, bursts
// louder than the voice, and how well the output sits on the chromatic scale.
//   listening_report IN OUT              a readable report
//   listening_report --tsv IN OUT        the same figures on one tab-separated line
//   listening_report --tsv-header        the names of those fields
// The output may be delayed against the input (up to 4096 samples either way);
// it is lined up first. Both files must have the same sample rate.
#include <cstdio>
#include <exception>
#include <string>

#include "alignment.h"
#include "level_measures.h"
#include "low_end.h"
#include "mono_audio.h"
#include "tuning_share.h"

namespace {

using namespace tonequiver::listening;

constexpr long kMaxLag = 4096;
constexpr const char* kTsvHeader =
    "lag\tlevel_p95_db\tlargest_rise_db\tpeak_rise_db\tbelow20_out_db\tbelow20_in_db\t"
    "runaway_db\ttuned_share_out\ttuned_share_in\n";

struct Report {
  int rate = 0;
  long lag = 0;
  LevelChange level;
  double below20OutDb = 0.0;
  double below20InDb = 0.0;
  double runaway = 0.0;
  TuningShare tuningOut, tuningIn;
};

Report measure(const MonoAudio& in, const MonoAudio& out) {
  Report r;
  r.rate = in.rate;
  r.lag = findLag(in.samples, out.samples, kMaxLag, in.rate);
  r.level = levelChange(in.samples, out.samples, r.lag, in.rate);
  r.below20OutDb = energyBelow20HzDb(out.samples, in.samples, in.rate);
  r.below20InDb = energyBelow20HzDb(in.samples, in.samples, in.rate);
  r.runaway = runawayDb(in.samples, out.samples, r.lag, in.rate);
  r.tuningOut = tuningShare(out.samples, out.rate);
  r.tuningIn = tuningShare(in.samples, in.rate);
  return r;
}

void printReadable(const Report& r) {
  std::printf("alignment     output lags the input by %ld samples (%d Hz)\n", r.lag, r.rate);
  std::printf(
      "level change  95th percentile of |change| %.1f dB, largest rise %+.1f dB"
      " (%d windows of 100 ms above -50 dBFS)\n",
      r.level.p95AbsChangeDb, r.level.largestRiseDb, r.level.windows);
  std::printf("peak rise     %+.1f dB\n", r.level.peakRiseDb);
  std::printf("below 20 Hz   output %.1f dB, input %.1f dB, re the input's whole energy\n",
              r.below20OutDb, r.below20InDb);
  std::printf("runaway       %+.1f dB (10 ms windows over the input's loudest within 20 ms)\n",
              r.runaway);
  std::printf("tuning        output %.2f of %d voiced frames within 15 cents; input %.2f of %d\n",
              r.tuningOut.shareWithin15Cents, r.tuningOut.voicedFrames,
              r.tuningIn.shareWithin15Cents, r.tuningIn.voicedFrames);
}

void printTsv(const Report& r) {
  std::printf("%ld\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.3f\t%.3f\n", r.lag,
              r.level.p95AbsChangeDb, r.level.largestRiseDb, r.level.peakRiseDb, r.below20OutDb,
              r.below20InDb, r.runaway, r.tuningOut.shareWithin15Cents,
              r.tuningIn.shareWithin15Cents);
}

int usage() {
  std::fprintf(stderr, "usage: listening_report [--tsv] IN OUT | listening_report --tsv-header\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--tsv-header") {
    std::fputs(kTsvHeader, stdout);
    return 0;
  }
  const bool tsv = first == "--tsv";
  const int files = tsv ? 2 : 1;
  if (argc != files + 2) return usage();
  try {
    const MonoAudio in = readMono(argv[files]);
    const MonoAudio out = readMono(argv[files + 1]);
    if (in.rate != out.rate) {
      std::fprintf(stderr, "listening_report: the files' sample rates differ (%d and %d Hz)\n",
                   in.rate, out.rate);
      return 1;
    }
    const Report report = measure(in, out);
    tsv ? printTsv(report) : printReadable(report);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "listening_report: %s\n", e.what());
    return 1;
  }
  return 0;
}
