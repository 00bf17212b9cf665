// The engine's stage operations, in the order the block driver calls them.
// Each works on the engine record; the per-sample values the driver hands from
// one stage to the next are passed explicitly. All of them run on the audio
// thread under the plug-in's instance lock and allocate nothing.
#pragma once

#include <cstdint>

#include "correction_engine.h"
#include "level_namespace.h"
#include "pitch_shifter.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// Block start: the block's scale tables and smoothing width (target_pitch.cpp).
void prepareScale(CorrectionEngine& engine);
// Block start: synthLambda from "Formant warp" (formant_synthesis.cpp).
void prepareFormantSynthesis(CorrectionEngine& engine);

// Per sample, formant correction on: whitens inSample, writes the coefficient
// history at writeIndex, returns the residual (formant_analysis.cpp).
float analyseFormants(CorrectionEngine& engine, float inSample, uint32_t writeIndex);
// Block start, formant correction on: whether the block's input is digital
// silence and the analysis is at rest, so that restFormantAnalysis gives each
// of its samples what analyseFormants would (analysis_rest.cpp).
template <typename HostSample>
bool formantAnalysisRests(const CorrectionEngine& engine, const HostSample* input,
                          uint32_t frameCount);
// Per sample of such a block: the coefficients' decay written at writeIndex;
// returns the residual, +0 (analysis_rest.cpp).
float restFormantAnalysis(CorrectionEngine& engine, uint32_t writeIndex);

// Per hop: pitch of the last bufSize raw input samples (pitch_detection.cpp).
void detectPitch(CorrectionEngine& engine);
// Per hop, right after detectPitch: the analysis' power margin for the pitch
// just detected and its regulariser for the input's recent level, handed on
// to the samples after the next hop (formant_analysis.cpp).
void updateFormantMargin(CorrectionEngine& engine);
// Per hop, right after detectPitch: target pitch and phase increments (target_pitch.cpp).
void updateTargetPitch(CorrectionEngine& engine);
// Between hops, after a played note started, ended or bent: the target and
// phase increments aimed again from the last hop's pitch and LFO value, so
// that the note acts from its own sample (target_pitch.cpp).
void retargetPitch(CorrectionEngine& engine);

// Per sample: phase advance, grain capture and emission, shiftPitch
// (pitch_shifter.h, inline).

// Per sample, formant correction on: restores the envelope of shiftedSample
// with the coefficients stored at delayedIndex (formant_synthesis.cpp).
float synthesiseFormants(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex);
// The same for a sample of a block, bit for bit: when a sample follows this
// one (`nextInBlock`; the driver says so at a block's last sample too), that
// sample's lattice passes run with this one's update rather than at its own
// call, which makes a block's synthesis cheaper (synthesis_lattice.h,
// formant_synthesis.cpp).
float synthesiseFormantsInBlock(CorrectionEngine& engine, float shiftedSample,
                                uint32_t delayedIndex, bool nextInBlock);
// Per sample, right after synthesiseFormants: the guards that keep the
// corrected sample to the level and the low end of the dry input (`drySample`,
// inBuf[delayedIndex]) and restart a synthesis that runs away from it.
// Returns the corrected sample to use (synthesis_guards.cpp).
float guardFormantSynthesis(CorrectionEngine& engine, float correctedSample, float drySample);

// Setup: the analysis' power margin and regulariser before anything is heard
// (formant_analysis.cpp).
void setupFormantMargin(CorrectionEngine& engine);

// Setup only: allocates. Sizes and clears the guards' state for the engine's
// rate and buffer size (synthesis_guards.cpp).
void setupSynthesisGuards(CorrectionEngine& engine);

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
