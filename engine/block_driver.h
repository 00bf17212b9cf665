// The per-sample driver of the correction engine: the body of the plug-in's
// block-processing hook.
#pragma once

#include <cstdint>

#include "correction_engine.h"
#include "level_namespace.h"

namespace tonequiver {

// The value each stage hands on, for one sample: what debugging tools record.
struct StageFrame {
  float input;      // the sample as the engine takes it
  float whitened;   // after formant analysis (the input when formant correction is off)
  float shifted;    // the pitch shifter's output
  float corrected;  // after formant synthesis
  double output;    // after the mix
};

// Audio thread, instance lock held. Reads `input`, writes the same samples to
// `output0` and `output1`; then reports the latency bufSize - 1. When `stages`
// is given, it receives one frame per sample. A host that processes in single
// precision hands its own buffers: the output is the same as through the
// double form with the same samples widened, bit for bit once rounded.
void processBlock(CorrectionEngine& engine, const double* input, double* output0, double* output1,
                  uint32_t frameCount, StageFrame* stages = nullptr);
void processBlock(CorrectionEngine& engine, const float* input, float* output0, float* output1,
                  uint32_t frameCount, StageFrame* stages = nullptr);

TONEQUIVER_OPEN_LEVEL_NAMESPACE
// The block as the build of the engine for one instruction set runs it, with
// float or double host samples.
template <typename HostSample>
void runBlock(CorrectionEngine& engine, const HostSample* input, HostSample* output0,
              HostSample* output1, uint32_t frameCount, StageFrame* stages);
TONEQUIVER_CLOSE_LEVEL_NAMESPACE

}  // namespace tonequiver
