// Formant correction as one unit (the header says what it hides).
#include "formant_correction.h"

#include "formant_pipeline.h"
#include "stages.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE
namespace {
// The pipeline fills and drains eleven steps in every block, lane by lane; a
// host block of one or two samples costs less with the pipeline running
// behind the driver across calls (formant_pipeline.h), and both give the
// per-sample analysis' results bit for bit.
constexpr uint32_t kShortestPipelinedBlock = 3;
}  // namespace

// Audio thread, instance lock held: block start.
void beginFormantBlock(CorrectionEngine& engine, const double* input, uint32_t frameCount, bool on,
                       bool recordsStages) {
  prepareFormantAnalysis(engine);
  prepareFormantSynthesis(engine);
  FormantPipeline& p = engine.formantPipeline;
  const bool pipelined = on && engine.formantOrder == kPipelinedFormantOrder;
  // A record of the stages reads each sample's whitened value at its own call.
  p.behind = pipelined && frameCount < kShortestPipelinedBlock && !recordsStages;
  if (!p.behind && frameCount > 0) completeFormantPipeline(engine);
  p.active = pipelined && frameCount >= kShortestPipelinedBlock;
  if (p.active) beginFormantPipeline(engine, input, frameCount);
}

// Audio thread, instance lock held: once per sample.
float whitenFormants(CorrectionEngine& engine, uint32_t i, float inSample, uint32_t writeIndex) {
  if (engine.formantPipeline.active) return advanceFormantPipeline(engine, i, writeIndex);
  if (engine.formantPipeline.behind) {
    advanceFormantPipelineBehind(engine, inSample, writeIndex);
    // Stands in the slot until the sample completes; nothing reads it sooner.
    return 0.0f;
  }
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
  engine.formantPipeline.behind = false;
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
