// Formant analysis over a block as a pipeline of its stages: loading the
// analysis state into the pipeline's lanes at block start and storing it back
// at block end (the steps are in formant_pipeline_steps.cpp).
#include "formant_pipeline.h"

#include "correction_engine.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// Audio thread, instance lock held: block start.
template <typename HostSample>
void beginFormantPipeline(CorrectionEngine& engine, const HostSample* input, uint32_t frameCount) {
  FormantPipeline& p = engine.analysis.formantPipeline;
  loadFormantPipeline(engine);
  p.end = frameCount;
  startFormantPipeline(engine, p, input);
}

// Audio thread, instance lock held.
void loadFormantPipeline(CorrectionEngine& engine) {
  FormantPipeline& p = engine.analysis.formantPipeline;
  for (uint32_t k = 0; k < FormantPipeline::kLanes; ++k) {
    const bool used = k < kPipelinedFormantOrder;
    p.power[k] = used ? static_cast<double>(engine.analysis.fsigPower[k]) : 0.0;
    p.cross[k] = used ? static_cast<double>(engine.analysis.fkCross[k]) : 0.0;
    p.smoothCoef[k] = used ? static_cast<double>(engine.analysis.fsmoothCoef[k]) : 0.0;
    p.allPassIn[k] = used ? static_cast<double>(engine.analysis.fbState[k]) : 0.0;
    p.allPassOut[k] = used ? static_cast<double>(engine.analysis.fcState[k]) : 0.0;
    p.forward[k] = 0.0;
    p.backward[k] = 0.0;
    p.powerSum[k] = 0.0;
    p.margin[k] = 0.0;
    p.regulariser[k] = 0.0;
    p.alpha[k] = 0.0;
    p.alphaComplement[k] = 0.0;
    p.coefAlpha[k] = 0.0;
  }
  for (uint32_t k = 0; k < kPipelinedFormantOrder; ++k) p.history[k] = engine.fcoefHistory[k].get();
  p.hop = hopSize(engine);
  p.previousInput = engine.analysis.fhpPrev;
  p.constants = {static_cast<double>(engine.warpLambda)};
}

template void beginFormantPipeline(CorrectionEngine&, const float*, uint32_t);
template void beginFormantPipeline(CorrectionEngine&, const double*, uint32_t);

// Audio thread, instance lock held: block end.
void endFormantPipeline(CorrectionEngine& engine) {
  const FormantPipeline& p = engine.analysis.formantPipeline;
  for (uint32_t k = 0; k < kPipelinedFormantOrder; ++k) {
    engine.analysis.fsigPower[k] = static_cast<float>(p.power[k]);
    engine.analysis.fkCross[k] = static_cast<float>(p.cross[k]);
    engine.analysis.fsmoothCoef[k] = static_cast<float>(p.smoothCoef[k]);
    engine.analysis.fbState[k] = static_cast<float>(p.allPassIn[k]);
    engine.analysis.fcState[k] = static_cast<float>(p.allPassOut[k]);
  }
  engine.analysis.fhpPrev = p.previousInput;
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
