// Formant analysis over a block, run as a pipeline of its lattice stages.
//
// Stage k of a sample needs only that sample's values from stage k - 1 and
// its own state from the sample before; so one step can run stage k on
// sample s - k for all seven stages at once, side by side in vector lanes,
// where the straightforward order runs them one after the other, a long
// serial chain of roundings per sample. The pipeline runs six samples ahead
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

#include "double_lanes.h"

namespace tonequiver {

struct CorrectionEngine;

// The stages the pipeline runs side by side; setup always gives 7.
inline constexpr uint32_t kPipelinedFormantOrder = 7;

// The pipeline's state while a block runs: lane k holds stage k. Between
// blocks the engine's own arrays hold the analysis state.
struct FormantPipeline {
  static constexpr uint32_t kLanes = 8;
  static constexpr uint32_t kVectors = kLanes / 2;
  static constexpr uint32_t kRing = 8;  // samples in flight, rounded up

  // Stage states, widened from single precision.
  Double2 power[kVectors];
  Double2 cross[kVectors];
  Double2 smoothCoef[kVectors];
  Double2 allPassIn[kVectors];
  Double2 allPassOut[kVectors];
  // What enters each stage at the next step: the sample's forward and
  // backward signals and its sum of powers so far.
  Double2 forward[kVectors];
  Double2 backward[kVectors];
  Double2 powerSum[kVectors];
  Double2 margin[kVectors];  // the sample's power margin
  // Per stage, the coefficients of the samples in flight, by sample mod kRing.
  float coefficients[kLanes][kRing];

  bool active = false;            // running for the current block
  const double* input = nullptr;  // the host's block
  uint32_t first = 0;             // first sample analysed from the current state
  uint32_t end = 0;               // samples in the block
  double previousInput = 0.0;     // the first difference's memory
  // The samples from `pending` on have not had their hops run yet; the first
  // of them that is a hop sample lies hopOffset samples after it.
  uint32_t pending = 0;
  uint32_t hopOffset = 0;
};

// The margin of a sample reaches the pipeline with it: the margin in force
// after the last hop, or, when a hop lies between the driver's sample and this
// one, the margin that hop will hand on.
//
// Audio thread, instance lock held: block start, formant correction on.
void beginFormantPipeline(CorrectionEngine& engine, const double* input, uint32_t frameCount);
// Audio thread: once per sample of the block, in order. Writes sample i's
// coefficients at writeIndex and returns its residual.
float advanceFormantPipeline(CorrectionEngine& engine, uint32_t i, uint32_t writeIndex);
// Audio thread: block end; the engine's arrays hold the analysis state again.
void endFormantPipeline(CorrectionEngine& engine);

}  // namespace tonequiver
