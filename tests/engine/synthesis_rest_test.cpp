// The synthesis at rest in silence: the kept "state at rest" answer never
// claims rest for a state that is not +0 throughout, and the coefficient
// bound of the rest check holds at its edge; output and state bit for bit
// with the straightforward formulation.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "correction_engine.h"
#include "denormal_guard.h"
#include "formant_synthesis_reference.h"
#include "stages.h"

namespace tonequiver {
namespace {

constexpr uint32_t kRate = 44100;
constexpr float kNoWarpChange = -100.0f;

uint32_t bits(float x) {
  return std::bit_cast<uint32_t>(x);
}
uint64_t bits(double x) {
  return std::bit_cast<uint64_t>(x);
}

void fresh(CorrectionEngine& en) {
  setupEngine(en, kRate);
  prepareFormantSynthesis(en);
}

bool stateIsPositiveZero(const CorrectionEngine& en) {
  for (uint32_t k = 0; k < en.formantOrder; ++k) {
    if (bits(en.synthesis.frbState[k]) != 0u || bits(en.synthesis.frcState[k]) != 0u) return false;
  }
  return true;
}

void expectSameState(const CorrectionEngine& a, const CorrectionEngine& b) {
  for (uint32_t k = 0; k < a.formantOrder; ++k) {
    ASSERT_EQ(bits(a.synthesis.frbState[k]), bits(b.synthesis.frbState[k])) << k;
    ASSERT_EQ(bits(a.synthesis.frcState[k]), bits(b.synthesis.frcState[k])) << k;
  }
  ASSERT_EQ(bits(a.synthesis.flpState), bits(b.synthesis.flpState));
}

// One shifted sample, with "Formant warp" moved before it (unless
// kNoWarpChange) or the guards damping the state after it.
struct Step {
  float sample = 0.0f;
  float warp = kNoWarpChange;
  bool damp = false;
};

std::vector<Step> silence(size_t length) {
  return std::vector<Step>(length);
}

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

// Every sample in blocks (passes run ahead, but not at a block's end) and
// through the straightforward formulation; the guards' damping, applied to
// the engine, is carried over to the reference by copying the state.
TEST(SynthesisRestTest, TheKeptRestNeverClaimsAStateThatIsNotAtRest) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"a click in the silence",
       join({silence(64), {{1.0f}}, silence(400), {{-0.5f}}, silence(64)})},
      {"-0 in the silence", join({silence(64), {{-0.0f}}, silence(64), {{-0.0f}, {0.0f}}})},
      {"a subnormal in the silence", join({silence(64), {{1e-45f}}, silence(64), {{-3e-39f}}})},
      {"warp automation", join({silence(64),
                                {{0.0f, 0.8f}},
                                silence(64),
                                {{0.25f}},
                                silence(32),
                                {{0.0f, -0.5f}},
                                silence(64)})},
      {"damping in the silence and after a click",
       join({silence(64),
             {{0.0f, kNoWarpChange, true}},
             silence(64),
             {{0.5f}},
             {{0.0f, kNoWarpChange, true}, {0.0f, kNoWarpChange, true}},
             silence(64)})},
  };
  for (const auto& c : cases) {
    for (const bool flushDenormals : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (flushDenormals ? ", flushed" : ""));
      CorrectionEngine engine, reference;
      fresh(engine);
      fresh(reference);
      for (CorrectionEngine* en : {&engine, &reference}) {
        for (uint32_t j = 0; j < en->bufSize; ++j) {
          for (uint32_t k = 0; k < en->formantOrder; ++k) {
            en->fcoefHistory[k][j] = 0.6f * std::pow(-0.8f, static_cast<float>(k + j % 3));
          }
        }
      }
      std::optional<DenormalGuard> guard;
      if (flushDenormals) guard.emplace();
      bool restKept = false;
      for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        if (step.warp != kNoWarpChange) {
          engine.paramFormantWarp = reference.paramFormantWarp = step.warp;
          prepareFormantSynthesis(engine);
          prepareFormantSynthesis(reference);
        }
        const auto j = static_cast<uint32_t>(i % engine.bufSize);
        if (step.damp) engine.guards.synthesisDampedSamples = 1;
        const float expected = straightforwardSynthesis(reference, step.sample, j);
        const float out = synthesiseFormantsInBlock(engine, step.sample, j, i % 5 != 4);
        ASSERT_EQ(bits(out), bits(expected)) << i;
        if (step.damp) {
          guardFormantSynthesis(engine, out, 0.0f);
          for (uint32_t k = 0; k < engine.formantOrder; ++k) {
            reference.synthesis.frbState[k] = engine.synthesis.frbState[k];
            reference.synthesis.frcState[k] = engine.synthesis.frcState[k];
          }
          reference.synthesis.flpState = engine.synthesis.flpState;
        }
        // Passes run ahead have already advanced the state.
        expectSameState(engine, reference);
        if (engine.synthesis.synthesisStateAtRest) {
          ASSERT_TRUE(stateIsPositiveZero(engine)) << i;
          restKept = true;
        }
      }
      EXPECT_TRUE(restKept);
    }
  }
}

// A coefficient just below 2^64 in magnitude lets the lattice rest; 2^64
// itself, of either sign, or beyond, leaves the sample to the full
// synthesis. Each at the first and the last stage.
TEST(SynthesisRestTest, TheRestingCoefficientBoundHoldsAtItsEdge) {
  constexpr float kBound = 18446744073709551616.0f;
  const struct {
    float coefficient;
    bool rests;
  } cases[] = {
      {std::nextafter(kBound, 0.0f), true},
      {-std::nextafter(kBound, 0.0f), true},
      {kBound, false},
      {-kBound, false},
      {FLT_MAX, false},
  };
  for (const auto& c : cases) {
    for (const uint32_t stage : {0u, 11u}) {
      SCOPED_TRACE("coefficient " + std::to_string(c.coefficient) + " at stage " +
                   std::to_string(stage));
      CorrectionEngine engine, reference;
      fresh(engine);
      fresh(reference);
      ASSERT_LT(stage, engine.formantOrder);
      engine.fcoefHistory[stage][7] = reference.fcoefHistory[stage][7] = c.coefficient;
      const float expected = straightforwardSynthesis(reference, 0.0f, 7);
      ASSERT_EQ(bits(synthesiseFormants(engine, 0.0f, 7)), bits(expected));
      expectSameState(engine, reference);
      // Only the rest check keeps the answer; the full synthesis drops it.
      EXPECT_EQ(engine.synthesis.synthesisStateAtRest, c.rests);
    }
  }
}

}  // namespace
}  // namespace tonequiver
