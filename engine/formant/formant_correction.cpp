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
template <typename HostSample>
void beginFormantBlock(CorrectionEngine& engine, const HostSample* input, uint32_t frameCount,
                       bool on, bool recordsStages) {
  prepareFormantSynthesis(engine);
  FormantPipeline& p = engine.analysis.formantPipeline;
  const bool pipelined = on && engine.formantOrder == kPipelinedFormantOrder;
  const bool shortCall = frameCount < kShortestPipelinedBlock;
  // A record of the stages reads each sample's whitened value at its own call.
  const bool canRunBehind = pipelined && shortCall && !recordsStages;
  if (!canRunBehind && frameCount > 0) completeFormantPipeline(engine);
  // Only the engine's arrays tell whether the analysis is at rest: with
  // samples in flight behind the driver, the call goes on behind it.
  engine.analysis.formantAnalysisResting =
      on && p.inFlight == 0 && formantAnalysisRests(engine, input, frameCount);
  p.behind = canRunBehind && !engine.analysis.formantAnalysisResting;
  p.active = pipelined && !shortCall && !engine.analysis.formantAnalysisResting;
  if (p.active) beginFormantPipeline(engine, input, frameCount);
}

// Audio thread, instance lock held: once per sample.
template <typename HostSample>
float whitenFormants(CorrectionEngine& engine, const HostSample* input, uint32_t i, float inSample,
                     uint32_t writeIndex) {
  if (engine.analysis.formantPipeline.active)
    return advanceFormantPipeline(engine, input, i, writeIndex);
  if (engine.analysis.formantPipeline.behind) {
    advanceFormantPipelineBehind(engine, inSample, writeIndex);
    // Stands in the slot until the sample completes; nothing reads it sooner.
    return 0.0f;
  }
  if (engine.analysis.formantAnalysisResting) return restFormantAnalysis(engine, writeIndex);
  return analyseFormants(engine, inSample, writeIndex);
}

// The host's samples in either precision.
template void beginFormantBlock(CorrectionEngine&, const float*, uint32_t, bool, bool);
template void beginFormantBlock(CorrectionEngine&, const double*, uint32_t, bool, bool);
template float whitenFormants(CorrectionEngine&, const float*, uint32_t, float, uint32_t);
template float whitenFormants(CorrectionEngine&, const double*, uint32_t, float, uint32_t);

// Audio thread, instance lock held: once per sample.
float restoreFormants(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex,
                      bool nextFollows) {
  const float corrected =
      synthesiseFormantsInBlock(engine, shiftedSample, delayedIndex, nextFollows);
  return guardFormantSynthesis(engine, corrected, engine.inBuf[delayedIndex]);
}

// Audio thread, instance lock held: block end.
void endFormantBlock(CorrectionEngine& engine) {
  if (engine.analysis.formantPipeline.active) endFormantPipeline(engine);
  engine.analysis.formantPipeline.active = false;
  engine.analysis.formantPipeline.behind = false;
  engine.analysis.formantAnalysisResting = false;
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
