// The formant analysis of digital silence on a lattice at rest.
//
// After a voice dies away in silence the lattice's powers, cross terms and
// all-pass states reach +0 within a fraction of a second, but the smoothed
// coefficients take seconds to decay below the smallest single: until then
// the whole lattice ran on zeros for every sample. On such a sample every
// value of the lattice is +0, so its only work is the coefficients' decay,
// done here by the very operations of the full formula.
#include <bit>
#include <cmath>
#include <cstdint>

#include "host_sample.h"
#include "stages.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// True when the block's every input sample reaches the engine as +0, the
// first difference's memory is +0 and every stage's power, cross term and
// all-pass state is +0. Each sample of the block then leaves those values at
// +0: its first difference e is +0, and so are e·ᾱ·e + power·α (the power
// smoothing's factors are not negative), the all-pass output
// (+0 − +0)·λ + (+0), the cross term e·ᾱ·c + cross·α and both outputs
// c − r·e and e − r·c, whatever the coefficient r. The raw coefficient is +0
// over a divisor of +0·margin + regulariser: the margins are finite and the
// regularisers above 0 (checked for those in force and handed on; one a hop
// in the block computes has the floor), so the smoothed coefficient is
// raw·(1 − αc) + r·αc with raw = +0, and the residual is +0. A −0 anywhere
// (a −0 input, say) leaves the state at −0 and the full analysis runs.
template <typename HostSample>
bool formantAnalysisRests(const CorrectionEngine& engine, const HostSample* input,
                          uint32_t frameCount) {
  // The input first: a voice's block leaves at its first sample.
  for (uint32_t i = 0; i < frameCount; ++i) {
    if (std::bit_cast<uint32_t>(engineSample(input[i])) != 0u) return false;
  }
  uint32_t stateBits = std::bit_cast<uint32_t>(engine.analysis.fhpPrev);
  for (uint32_t k = 0; k < engine.formantOrder; ++k) {
    stateBits |= std::bit_cast<uint32_t>(engine.analysis.fsigPower[k]) |
                 std::bit_cast<uint32_t>(engine.analysis.fkCross[k]) |
                 std::bit_cast<uint32_t>(engine.analysis.fbState[k]) |
                 std::bit_cast<uint32_t>(engine.analysis.fcState[k]);
  }
  const bool divisorsPositive = std::isfinite(engine.analysis.formantMargin) &&
                                std::isfinite(engine.analysis.formantMarginNext) &&
                                engine.analysis.formantRegulariser > 0.0 &&
                                engine.analysis.formantRegulariserNext > 0.0;
  return stateBits == 0u && divisorsPositive;
}

template bool formantAnalysisRests(const CorrectionEngine&, const float*, uint32_t);
template bool formantAnalysisRests(const CorrectionEngine&, const double*, uint32_t);

// Audio thread, instance lock held: once per sample of a block
// formantAnalysisRests accepted.
float restFormantAnalysis(CorrectionEngine& engine, uint32_t writeIndex) {
  const double coefAlpha = engine.analysis.formantCoefSmoothing;
  const double rawShare = 0.0 * engine.analysis.formantCoefSmoothingComplement;
  float* const smoothCoef = engine.analysis.fsmoothCoef.get();
  for (uint32_t k = 0; k < engine.formantOrder; ++k) {
    const float r = static_cast<float>(rawShare + static_cast<double>(smoothCoef[k]) * coefAlpha);
    smoothCoef[k] = r;
    engine.fcoefHistory[k][writeIndex] = r;
  }
  return 0.0f;
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
