// Prints the engine's own pitch detection over a sound file, one line per
// analysis hop: the centre of the hop's frame in seconds and the detected
// pitch in hertz, 0 where the hop is unvoiced. The detector runs alone, on the
// raw input, exactly as the block driver calls it.
//   detector_track IN.wav
#include <cmath>
#include <cstdio>
#include <exception>

#include "correction_engine.h"
#include "mono_audio.h"
#include "stages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: detector_track IN.wav\n");
    return 2;
  }
  try {
    const auto audio = tonequiver::listening::readMono(argv[1]);
    tonequiver::CorrectionEngine engine;
    tonequiver::setupEngine(engine, static_cast<uint32_t>(audio.rate));
    const uint32_t hop = engine.bufSize / engine.overlap;
    for (size_t i = 0; i < audio.samples.size(); ++i) {
      engine.inBuf[engine.inWrite] = static_cast<float>(audio.samples[i]);
      if (++engine.inWrite >= engine.bufSize) engine.inWrite = 0;
      if (engine.inWrite % hop != 0) continue;
      tonequiver::detectPitch(engine);
      // The frame holds the input from N/4 to 3N/4 - 1 samples back.
      const double centre =
          (static_cast<double>(i) + 1.0 - engine.bufSize / 2.0) / static_cast<double>(audio.rate);
      const bool voiced = engine.confidence >= engine.voicedThreshold;
      const double hz =
          static_cast<double>(engine.refA) * std::exp2(static_cast<double>(engine.inPitch) / 12.0);
      std::printf("%.6f %.4f\n", centre, voiced ? hz : 0.0);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "detector_track: %s\n", e.what());
    return 1;
  }
  return 0;
}
