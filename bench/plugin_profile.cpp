// A fixed amount of the benchmarks' work, for profilers that count
// instructions rather than time (valgrind --tool=callgrind): a shared machine
// makes timings noisy, instruction counts are not.
//   plugin_profile [default|hard_tune|hard_tune_formant_off] [sung|silence] [rate] [blocks]
//                  [double|single] [host block]
// runs that many blocks of 512 samples after two seconds of warm-up, through
// the 64-bit processing callback (double, the default) or the 32-bit one, each
// in host calls of `host block` samples (512 when not given): the same samples
// in and out whatever the calls' size, so the checksums must agree.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_workload.h"

int main(int argc, char** argv) {
  using bench::Setting;
  using bench::Signal;
  const char* settingName = argc > 1 ? argv[1] : "default";
  const char* signalName = argc > 2 ? argv[2] : "sung";
  const double rate = argc > 3 ? std::atof(argv[3]) : 44100.0;
  const long blocks = argc > 4 ? std::atol(argv[4]) : 1000;
  const char* precisionName = argc > 5 ? argv[5] : "double";
  const long hostBlock = argc > 6 ? std::atol(argv[6]) : bench::kBlock;

  Setting setting = Setting::kDefault;
  if (std::strcmp(settingName, "hard_tune") == 0) setting = Setting::kHardTune;
  if (std::strcmp(settingName, "hard_tune_formant_off") == 0) setting = Setting::kHardTuneNoFormant;
  const Signal signal =
      std::strcmp(signalName, "silence") == 0 ? Signal::kSilenceAfterNote : Signal::kSung;
  const bool single = std::strcmp(precisionName, "single") == 0;
  if (rate <= 0.0 || blocks < 0 || (!single && std::strcmp(precisionName, "double") != 0) ||
      hostBlock < 1 || hostBlock > bench::kBlock) {
    std::fprintf(stderr,
                 "usage: plugin_profile [setting] [signal] [rate] [blocks] [precision] "
                 "[host block]\n");
    return 2;
  }

  bench::Workload workload(rate, signal, setting,
                           single ? bench::Precision::kSingle : bench::Precision::kDouble);
  if (!workload.loaded()) {
    std::fprintf(stderr, "%s\n", workload.error().c_str());
    return 1;
  }
  const long warmUp = static_cast<long>(2.0 * rate) / bench::kBlock;
  double checksum = 0.0;
  for (long b = 0; b < warmUp; ++b) checksum += workload.processBlock()[0];
  const auto calls = static_cast<int32_t>(hostBlock);
  for (long b = 0; b < blocks; ++b) checksum += workload.processBlock(calls)[0];
  std::printf("%ld blocks of %d samples in calls of %ld after %ld of warm-up; checksum %.17g\n",
              blocks, bench::kBlock, hostBlock, warmUp, checksum);
  return 0;
}
