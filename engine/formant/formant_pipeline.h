// Formant analysis over a block, run as a pipeline of its lattice stages.
//
// Stage k of a sample needs only that sample's values from stage k - 1 and
// its own state from the sample before; so one step can run stage k on
// sample s - k for all twelve stages at once, side by side in vector lanes,
// rather than the twelve stages of a sample one after the other. The
// pipeline runs eleven samples ahead of the driver (filled at block start,
// drained at block end; in host calls of one or two samples it runs behind
// the driver instead, see FormantPipeline) and hands the driver each sample's residual when
// that sample becomes current; every value is computed by the very operations
// of the per-sample analysis (formant_analysis.cpp), so the results are the
// same bit for bit.
//
// A sample's coefficients reach the history only when the sample becomes
// current: written earlier, they would overwrite the columns the synthesis of
// the coming samples still reads. When a completed sample's terms are not
// finite, the analysis is cleared after it, as the per-sample analysis does,
// and the samples already in flight are analysed again from the cleared
// state.
#pragma once

#include <cstdint>

#include "level_namespace.h"

namespace tonequiver {

struct CorrectionEngine;
struct FormantPipeline;

// The analysis constants of a block, widened once when it starts: they change
// only between blocks.
struct FormantPipelineConstants {
  double lambda = 0.0;
};

// What enters the first stage with a sample: its first difference and the
// estimate's margin, regulariser, power and coefficient smoothing for it.
struct FormantPipelineEntry {
  double difference = 0.0;
  double margin = 0.0;
  double regulariser = 0.0;
  double alpha = 0.0;
  double alphaComplement = 0.0;
  double coefAlpha = 0.0;
};

// The stages the pipeline runs side by side, and the lattice's order: twelve
// stages model the voice's first four formants on the warped scale, where
// seven spent themselves on the first two and left the others in the
// whitened signal, to move with the pitch.
inline constexpr uint32_t kPipelinedFormantOrder = 12;

// The pipeline's state while a block runs: lane k holds stage k. Between
// blocks the engine's own arrays hold the analysis state, unless samples are
// in flight behind the driver. Plain arrays of
// lanes, the same for every vector path: each path's build loads them into
// registers of its own width.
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
  // Sample s of the host's block as the engine takes it (engineSample), by
  // s mod kRing, from the step it entered: the driver takes it from here
  // when it becomes current, so that each host sample is converted once.
  float taken[kRing] = {};

  FormantPipelineConstants constants;           // of the current block
  bool active = false;                          // running for the current block
  bool behind = false;                          // running behind the driver in this block
  float* history[kPipelinedFormantOrder] = {};  // the engine's fcoefHistory rows
  uint32_t first = 0;                           // first sample analysed from the current state
  uint32_t end = 0;                             // samples in the block
  uint32_t hop = 0;                             // the engine's hop size
  float previousInput = 0.0f;                   // the first difference's memory
  // The samples from `pending` on have not had their hops run yet; the first
  // of them that is a hop sample lies hopOffset samples after it.
  uint32_t pending = 0;
  uint32_t hopOffset = 0;
  // Full steps in a row that entered the margin, regulariser and power
  // smoothing of the sample before, up to the last stage's index
  // (formant_pipeline_steps.cpp).
  uint32_t steadySteps = 0;

  // Host calls of one or two samples: there is no input ahead to fill the
  // pipeline with, so it runs behind the driver instead and carries its
  // samples in flight from one call to the next. Sample s (counted by
  // `clock`) enters at its own call and is completed eleven calls later, or
  // earlier, when every sample in flight is completed at once: before a grain
  // capture (which copies the whole whitened history), before any other
  // block, and before the engine's arrays are read. Nothing reads a sample's
  // whitened value or coefficients sooner: the synthesis reads columns
  // N - 4 and N - 3 samples old. While samples are in flight the pipeline,
  // not the engine's arrays, holds the analysis state.
  uint32_t inFlight = 0;
  uint32_t clock = 0;
  FormantPipelineEntry entries[kRing] = {};  // by sample mod kRing
  uint32_t writeIndices[kRing] = {};         // the buffers' slot of each sample
};

TONEQUIVER_OPEN_LEVEL_NAMESPACE

// The margin, regulariser, power and coefficient smoothing of a sample reach the pipeline
// with it: those in force after the last hop, or, when a hop lies between the
// driver's sample and this one, those that hop will hand on.
//
// Audio thread, instance lock held: block start, formant correction on.
// `input`: the host's block, float or double samples.
template <typename HostSample>
void beginFormantPipeline(CorrectionEngine& engine, const HostSample* input, uint32_t frameCount);
// Audio thread: the engine's analysis state into the pipeline, which starts
// empty.
void loadFormantPipeline(CorrectionEngine& engine);
// Audio thread: block end; the engine's arrays hold the analysis state again.
void endFormantPipeline(CorrectionEngine& engine);

// Audio thread: once per sample of the block, in order, `input` the block's.
// Writes sample i's coefficients at writeIndex and returns its residual
// (formant_pipeline_steps.cpp, as are the steps the block's start runs).
template <typename HostSample>
float advanceFormantPipeline(CorrectionEngine& engine, const HostSample* input, uint32_t i,
                             uint32_t writeIndex);
// Audio thread: block start, after the state is loaded into the pipeline.
template <typename HostSample>
void startFormantPipeline(const CorrectionEngine& engine, FormantPipeline& p,
                          const HostSample* input);

// Audio thread, per sample of a host call of one or two samples while the
// pipeline runs behind the driver: sample inSample enters, to be written at
// writeIndex when it completes; the sample that completes now is written at
// its own slot. Returns no whitened value: the driver's sample is whitened
// later.
void advanceFormantPipelineBehind(CorrectionEngine& engine, float inSample, uint32_t writeIndex);
// Audio thread: completes every sample in flight behind the driver, and
// gives the engine's arrays the analysis state again.
void completeFormantPipeline(CorrectionEngine& engine);

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
