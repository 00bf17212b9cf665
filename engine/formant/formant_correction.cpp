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
void beginFormantBlock(CorrectionEngine& engine, const double* input, uint32_t frameCount,
                       bool on) {
  prepareFormantAnalysis(engine);
  prepareFormantSynthesis(engine);
  engine.formantPipeline.active =
      on && engine.formantOrder == kPipelinedFormantOrder && frameCount >= kShortestPipelinedBlock;
  if (engine.formantPipeline.active) beginFormantPipeline(engine, input, frameCount);
}

// Audio thread, instance lock held: once per sample.
float whitenFormants(CorrectionEngine& engine, uint32_t i, float inSample, uint32_t writeIndex) {
  if (engine.formantPipeline.active) return advanceFormantPipeline(engine, i, writeIndex);
  return analyseFormants(engine, inSample, writeIndex);
}

// Audio thread, instance lock held: once per sample.
float restoreFormants(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex,
                      bool nextFollows) {
  const float corrected =
      synthesiseFormantsInBlock(engine, shiftedSample, delayedIndex, nextFollows);
  return guardFormantSynthesis(engine, corrected, engine.inBuf[delayedIndex]);
}

// Audio thread, instance lock held: block end.
void endFormantBlock(CorrectionEngine& engine) {
  if (engine.formantPipeline.active) endFormantPipeline(engine);
  engine.formantPipeline.active = false;
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
