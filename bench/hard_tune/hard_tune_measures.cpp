// Measures for hard tune and for the settings that should leave a voice
// alone, on one effect's output against its input:
//   hard_tune_measures [--tsv] IN.wav OUT.wav
//     lines the output up with the input (cross-correlation), then prints the
//     lag, the output-only semitone flips per minute and the input's own,
//     the share of voiced output frames within 10 and within 25 cents of a
//     note (aubio's yinfft tracker on both), and the null depth in dB
//   hard_tune_measures --flatness IN.wav OUT.wav
//     the largest deviation in dB of the output's third-octave band levels
//     from the input's, 100 Hz to 20 kHz (for "Mix" 0.5 of white noise)
//   hard_tune_measures --tsv-header
// It measures and prints; it asserts nothing.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "alignment.h"
#include "mono_audio.h"
#include "note_flips.h"
#include "null_depth.h"
#include "pitch_track.h"

namespace {

using tonequiver::listening::MonoAudio;

constexpr double kMaxLagSeconds = 0.25;
constexpr double kTopHz = 20000.0;

// output[i + lag] for every i of the input, 0 where the output has none.
std::vector<double> linedUp(const std::vector<double>& output, size_t length, long lag) {
  std::vector<double> result(length, 0.0);
  for (size_t i = 0; i < length; ++i) {
    const long j = static_cast<long>(i) + lag;
    if (j >= 0 && j < static_cast<long>(output.size())) result[i] = output[static_cast<size_t>(j)];
  }
  return result;
}

int usage() {
  std::fprintf(stderr,
               "usage: hard_tune_measures [--tsv] IN.wav OUT.wav\n"
               "       hard_tune_measures --flatness IN.wav OUT.wav\n"
               "       hard_tune_measures --tsv-header\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--tsv-header") {
    std::printf("lag\tflips/min\tflips-in/min\twithin10\twithin25\tnull_dB\n");
    return 0;
  }
  const bool tsv = !args.empty() && args[0] == "--tsv";
  const bool flatness = !args.empty() && args[0] == "--flatness";
  if (tsv || flatness) args.erase(args.begin());
  if (args.size() != 2) return usage();
  try {
    const MonoAudio in = tonequiver::listening::readMono(args[0]);
    const MonoAudio out = tonequiver::listening::readMono(args[1]);
    const long lag = tonequiver::listening::findLag(
        in.samples, out.samples, static_cast<long>(kMaxLagSeconds * in.rate), in.rate);
    if (flatness) {
      const double top = std::min(kTopHz, 0.45 * in.rate);
      std::printf("%+.2f\n", tonequiver::hard_tune::worstBandDeviationDb(in.samples, out.samples,
                                                                         lag, in.rate, top));
      return 0;
    }
    const std::vector<double> aligned = linedUp(out.samples, in.samples.size(), lag);
    const double hop = static_cast<double>(tonequiver::listening::pitchTrackHop(in.rate)) / in.rate;
    const auto steadiness = tonequiver::hard_tune::noteSteadiness(
        tonequiver::listening::pitchTrack(in.samples, in.rate),
        tonequiver::listening::pitchTrack(aligned, in.rate), hop);
    const double null = tonequiver::hard_tune::nullDepthDb(in.samples, out.samples, lag);
    if (tsv) {
      std::printf("%ld\t%.1f\t%.1f\t%.3f\t%.3f\t%.1f\n", lag, steadiness.outputOnlyFlipsPerMinute,
                  steadiness.inputFlipsPerMinute, steadiness.shareWithin10Cents,
                  steadiness.shareWithin25Cents, null);
    } else {
      std::printf(
          "lag %ld  flips/min %.1f (input %.1f)  within 10 cents %.3f  within 25 cents %.3f  "
          "null %.1f dB\n",
          lag, steadiness.outputOnlyFlipsPerMinute, steadiness.inputFlipsPerMinute,
          steadiness.shareWithin10Cents, steadiness.shareWithin25Cents, null);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hard_tune_measures: %s\n", e.what());
    return 1;
  }
  return 0;
}
