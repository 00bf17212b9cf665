// Formant analysis over a block, run as a pipeline of its lattice stages.
//
// Stage k of a sample needs only that sample's values from stage k - 1 and
// its own state from the sample before; so one step can run stage k on
// sample s - k for all twelve stages at once, side by side in vector lanes,
// where the straightforward order runs them one after the other, a long
// serial chain of roundings per sample. The pipeline runs eleven samples ahead
// of the driver (filled at block start, drained at block end) and hands the
// driver each sample's residual when that sample becomes current; every value
// is computed by the very operations of the per-sample analysis
// (formant_analysis.cpp), so the results are the same bit for bit.
//
// A sample's coefficients reach the history only when the sample becomes
// current: written earlier, they would overwrite the columns the synthesis of
// the coming samples still reads. When a completed sample's terms are not
// finite, the analysis is cleared after it, as the per-sample analysis does,
// and the samples already in flight are analysed again from the cleared
// state.
#pragma once

#include <cstdint>

#include "engine_code.h"

namespace tonequiver {

struct CorrectionEngine;
struct FormantPipeline;

// The analysis constants of a block, widened once when it starts: they change
// only between blocks.
struct FormantPipelineConstants {
  double lambda = 0.0;
};

// The stages the pipeline runs side by side, and the lattice's order: twelve
// stages model the voice's first four formants on the warped scale, where
// seven spent themselves on the first two and left the others in the
// whitened signal, to move with the pitch.
inline constexpr uint32_t kPipelinedFormantOrder = 12;

// The pipeline's steps, built once for each vector path (vector_path.h) from
// formant_pipeline_lanes.cpp. `start` runs the steps before the block's first
// sample becomes current; `advance` runs the step that completes sample i.
struct FormantPipelineSteps {
  void (*start)(const CorrectionEngine& engine, FormantPipeline& p);
  float (*advance)(const CorrectionEngine& engine, FormantPipeline& p, uint32_t i,
                   uint32_t writeIndex);
};

// The pipeline's state while a block runs: lane k holds stage k. Between
// blocks the engine's own arrays hold the analysis state. Plain arrays of
// lanes, the same for every vector path: each path loads them into registers
// of its own width.
struct FormantPipeline {
  static constexpr uint32_t kLanes = 16;
  static constexpr uint32_t kRing = 16;  // steps in flight, rounded up

  // Stage states, widened from single precision.
  double power[kLanes] = {};
  double cross[kLanes] = {};
  double smoothCoef[kLanes] = {};
  double allPassIn[kLanes] = {};
  double allPassOut[kLanes] = {};
  // What enters each stage at the next step: the sample's forward and
  // backward signals and its sum of powers so far. A step stores its outputs
  // one lane up, into a spare lane on top that nothing reads.
  double forward[kLanes + 1] = {};
  double backward[kLanes + 1] = {};
  double powerSum[kLanes + 1] = {};
  double margin[kLanes + 1] = {};       // the sample's power margin
  double regulariser[kLanes + 1] = {};  // the sample's power regulariser
  double alpha[kLanes + 1] = {};        // the sample's power smoothing factor
  double alphaComplement[kLanes + 1] = {};
  double coefAlpha[kLanes + 1] = {};  // the sample's coefficient smoothing factor
  // The coefficients step s computed, by s mod kRing: lane k holds stage k's
  // coefficient of sample s - k.
  float stepCoefficients[kRing][kLanes] = {};

  FormantPipelineConstants constants;           // of the current block
  bool active = false;                          // running for the current block
  const FormantPipelineSteps* steps = nullptr;  // of the block's vector path
  float* history[kPipelinedFormantOrder] = {};  // the engine's fcoefHistory rows
  const double* input = nullptr;                // the host's block
  uint32_t first = 0;                           // first sample analysed from the current state
  uint32_t end = 0;                             // samples in the block
  uint32_t hop = 0;                             // the engine's hop size
  float previousInput = 0.0f;                   // the first difference's memory
  // The samples from `pending` on have not had their hops run yet; the first
  // of them that is a hop sample lies hopOffset samples after it.
  uint32_t pending = 0;
  uint32_t hopOffset = 0;
};

TONEQUIVER_ENGINE_CODE_BEGIN

// The margin, regulariser, power and coefficient smoothing of a sample reach the pipeline
// with it: those in force after the last hop, or, when a hop lies between the
// driver's sample and this one, those that hop will hand on.
//
// Audio thread, instance lock held: block start, formant correction on.
void beginFormantPipeline(CorrectionEngine& engine, const double* input, uint32_t frameCount);
// Audio thread: block end; the engine's arrays hold the analysis state again.
void endFormantPipeline(CorrectionEngine& engine);

// Audio thread: once per sample of the block, in order. Writes sample i's
// coefficients at writeIndex and returns its residual. Inline, so that the
// driver's call per sample is the one indirect call into the block's path; a
// template only because the engine record, which holds the pipeline, is
// defined after this header.
template <typename Engine>
inline float advanceFormantPipeline(Engine& engine, uint32_t i, uint32_t writeIndex) {
  FormantPipeline& p = engine.formantPipeline;
  return p.steps->advance(engine, p, i, writeIndex);
}

TONEQUIVER_ENGINE_CODE_END
}  // namespace tonequiver
