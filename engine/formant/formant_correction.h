// Formant correction as one unit for the driver: the input's envelope removed
// before the pitch shift and put back after it. In what order the work runs
// inside is the unit's own business: the analysis runs as a pipeline a few
// samples ahead of the driver (formant_pipeline.h), the synthesis runs the
// next sample's passes as soon as a sample's v is known (synthesis_lattice.h),
// and the guards follow it (synthesis_guards.cpp).
#pragma once

#include <cstdint>

#include "correction_engine.h"
#include "host_sample.h"
#include "level_namespace.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// Audio thread, instance lock held: block start. `input` is the host's block
// (float or double samples), which the analysis reads ahead; `on` is the
// block's formant switch; `recordsStages`: the driver records each sample's
// stages.
template <typename HostSample>
void beginFormantBlock(CorrectionEngine& engine, const HostSample* input, uint32_t frameCount,
                       bool on, bool recordsStages = false);
// Per sample i of the block while formant correction is on, before
// whitenFormants: the host's sample i as the engine takes it (engineSample).
// The pipeline converted it when the sample entered; it is not converted
// again.
template <typename HostSample>
inline float takenHostSample(const CorrectionEngine& engine, const HostSample* input, uint32_t i) {
  const FormantPipeline& p = engine.analysis.formantPipeline;
  return p.active ? p.taken[i % FormantPipeline::kRing] : engineSample(input[i]);
}
// Per sample i of the block while formant correction is on, in order: the
// whitened sample for inBuf[writeIndex], whose coefficients it stores there.
// `input` is the block's, as at its start.
template <typename HostSample>
float whitenFormants(CorrectionEngine& engine, const HostSample* input, uint32_t i, float inSample,
                     uint32_t writeIndex);
// Per sample while formant correction is on: the shifted sample with the
// envelope of the input at delayedIndex put back, guarded against the dry
// input (the driver tracks the input's recent peaks every sample).
// nextFollows: the next sample is synthesised with the same settings unless a
// block between changes them (the passes run ahead are then run again).
float restoreFormants(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex,
                      bool nextFollows);
// Audio thread: block end.
void endFormantBlock(CorrectionEngine& engine);

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
