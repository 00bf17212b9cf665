// Formant correction as one unit (the header says what it hides).
#include "formant_correction.h"

#include "formant_pipeline.h"
#include "stages.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE
namespace {
// The pipeline fills and drains eleven steps in every block, lane by lane; a
// host block of one or two samples costs less through the per-sample
// analysis, whose results are the same bit for bit.
constexpr uint32_t kShortestPipelinedBlock = 3;
}  // namespace

// Audio thread, instance lock held: block start.
template <typename HostSample>
void beginFormantBlock(CorrectionEngine& engine, const HostSample* input, uint32_t frameCount,
                       bool on) {
  prepareFormantSynthesis(engine);
  engine.formantAnalysisResting = on && formantAnalysisRests(engine, input, frameCount);
  engine.formantPipeline.active = on && !engine.formantAnalysisResting &&
                                  engine.formantOrder == kPipelinedFormantOrder &&
                                  frameCount >= kShortestPipelinedBlock;
  if (engine.formantPipeline.active) beginFormantPipeline(engine, input, frameCount);
}

// Audio thread, instance lock held: once per sample.
template <typename HostSample>
float whitenFormants(CorrectionEngine& engine, const HostSample* input, uint32_t i, float inSample,
                     uint32_t writeIndex) {
  if (engine.formantPipeline.active) return advanceFormantPipeline(engine, input, i, writeIndex);
  if (engine.formantAnalysisResting) return restFormantAnalysis(engine, writeIndex);
  return analyseFormants(engine, inSample, writeIndex);
}

// The host's samples in either precision.
template void beginFormantBlock(CorrectionEngine&, const float*, uint32_t, bool);
template void beginFormantBlock(CorrectionEngine&, const double*, uint32_t, bool);
template float whitenFormants(CorrectionEngine&, const float*, uint32_t, float, uint32_t);
template float whitenFormants(CorrectionEngine&, const double*, uint32_t, float, uint32_t);

// Audio thread, instance lock held: once per sample.
float restoreFormants(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex,
                      bool nextInBlock) {
  const float corrected =
      synthesiseFormantsInBlock(engine, shiftedSample, delayedIndex, nextInBlock);
  return guardFormantSynthesis(engine, corrected, engine.inBuf[delayedIndex]);
}

// Audio thread, instance lock held: block end.
void endFormantBlock(CorrectionEngine& engine) {
  if (engine.formantPipeline.active) endFormantPipeline(engine);
  engine.formantPipeline.active = false;
  engine.formantAnalysisResting = false;
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
