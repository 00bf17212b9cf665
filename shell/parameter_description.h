// Tonequiver's 27 host-visible parameters, described once: name, kind, range,
// step, default, unit label, display texts, and how each value lands in the
// engine's parameter cache. The product class defines its parameters and fills
// the cache from this table; the command resolves names and values with it;
// the LV2 bundle's description is written from it. Hosts store the
// parameters' normalised positions, so this table is also the format of every
// saved setting: change it only with great care.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "correction_engine.h"
#include "parameter.h"

namespace tonequiver {

// The parameters in the order hosts see them.
enum ParamIndex : int32_t {
  kParamRefA = 0,
  kParamFixedPitch = 1,
  kParamPull = 2,
  kParamNoteA = 3,  // the twelve pitch classes A .. Ab follow in rising order
  kParamNoteAb = 14,
  kParamStrength = 15,
  kParamSmooth = 16,
  kParamShift = 17,
  kParamRotate = 18,
  kParamLfoDepth = 19,
  kParamLfoRate = 20,
  kParamLfoShape = 21,
  kParamLfoSymmetry = 22,
  kParamLfoQuantise = 23,
  kParamFormantCorrection = 24,
  kParamFormantWarp = 25,
  kParamMix = 26,
  kParamCount = 27,
};

// The pitch classes upward from A, the order of the note parameters, of the
// engine's scale tables and of the note names the command shows.
inline constexpr std::array<const char*, 12> kPitchClassNames = {"A",  "Bb", "B", "C",  "Db", "D",
                                                                 "Eb", "E",  "F", "Gb", "G",  "Ab"};

using ParamKind = iplug::Parameter::Kind;

// Stores a parameter's 64-bit value into its field of the parameter cache.
using CacheStore = void (*)(CorrectionEngine& engine, double value);

struct ParamDescription {
  const char* name;
  ParamKind kind;
  double defaultValue;
  double min;
  double max;
  double step;
  const char* label;
  // Texts of the values 0, 1, 2 of enumerated parameters. Booleans show "off"
  // and "on", which the framework gives every boolean.
  std::span<const char* const> displayTexts;
  CacheStore storeInCache;
};

namespace cache {

// The cache conversions: a float field takes the value rounded to single
// precision, an integer field the value truncated toward zero. Enumerated
// values 0, 1, 2 are stored centred, as -1, 0, 1.
template <float CorrectionEngine::*field>
void single(CorrectionEngine& engine, double value) {
  engine.*field = static_cast<float>(value);
}
template <int32_t CorrectionEngine::*field>
void truncated(CorrectionEngine& engine, double value) {
  engine.*field = static_cast<int32_t>(value);
}
template <float CorrectionEngine::*field>
void centredSingle(CorrectionEngine& engine, double value) {
  engine.*field = static_cast<float>(value - 1.0);
}
template <std::size_t note>
void centredNote(CorrectionEngine& engine, double value) {
  engine.paramNotes[note] = static_cast<int32_t>(value - 1.0);
}

}  // namespace cache

inline constexpr std::array<const char*, 3> kNoteStateTexts = {"out", "in", "snap"};
// Named for how they move: 0 a square wave with sine-shaped edges, 1 a linear
// ramp up and down (a triangle at symmetry 0), 2 its cosine-shaped version (a
// sine at symmetry 0).
inline constexpr std::array<const char*, 3> kLfoShapeTexts = {"square", "triangle", "sine"};

// The parameter kinds, described as the framework defines them: integers step
// by 1, enumerated parameters take the values 0 .. count - 1 of their display
// texts, booleans 0 and 1. Enumerated and boolean parameters have no label.
namespace describe {

constexpr ParamDescription continuous(const char* name, double defaultValue, double min, double max,
                                      double step, const char* label, CacheStore store) {
  return {name, ParamKind::continuous, defaultValue, min, max, step, label, {}, store};
}

constexpr ParamDescription integer(const char* name, double defaultValue, double min, double max,
                                   const char* label, CacheStore store) {
  return {name, ParamKind::integer, defaultValue, min, max, 1.0, label, {}, store};
}

constexpr ParamDescription enumerated(const char* name, double defaultValue,
                                      std::span<const char* const> texts, CacheStore store) {
  const auto last = static_cast<double>(texts.size() - 1);
  return {name, ParamKind::enumerated, defaultValue, 0.0, last, 1.0, "", texts, store};
}

constexpr ParamDescription boolean(const char* name, bool defaultValue, CacheStore store) {
  return {name, ParamKind::boolean, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, "", {}, store};
}

// "in" by default: every pitch class is in the scale.
template <std::size_t note>
constexpr ParamDescription noteState() {
  return enumerated(kPitchClassNames[note], 1.0, kNoteStateTexts, cache::centredNote<note>);
}

}  // namespace describe

// Indexed by ParamIndex.
inline constexpr std::array<ParamDescription, kParamCount> kParamDescriptions = {
    describe::continuous("Concert A ref", 440.0, 430.0, 450.0, 0.1, "Hz",
                         cache::single<&CorrectionEngine::paramRefA>),
    describe::continuous("Fixed pitch", 0.0, -36.0, 36.0, 0.01, "semitones",
                         cache::single<&CorrectionEngine::paramFixedPitch>),
    describe::continuous("Pull to fixed pitch", 0.0, 0.0, 1.0, 0.01, "",
                         cache::single<&CorrectionEngine::paramPull>),
    describe::noteState<0>(),
    describe::noteState<1>(),
    describe::noteState<2>(),
    describe::noteState<3>(),
    describe::noteState<4>(),
    describe::noteState<5>(),
    describe::noteState<6>(),
    describe::noteState<7>(),
    describe::noteState<8>(),
    describe::noteState<9>(),
    describe::noteState<10>(),
    describe::noteState<11>(),
    describe::continuous("Correction strength", 0.0, 0.0, 1.0, 0.01, "",
                         cache::single<&CorrectionEngine::paramStrength>),
    describe::continuous("Correction smoothness", 0.0, 0.0, 1.0, 0.01, "",
                         cache::single<&CorrectionEngine::paramSmooth>),
    describe::continuous("Pitch shift", 0.0, -12.0, 12.0, 0.01, "steps",
                         cache::single<&CorrectionEngine::paramShift>),
    describe::integer("Output scale rotate", 0.0, -3.0, 3.0, "steps",
                      cache::truncated<&CorrectionEngine::paramRotate>),
    describe::continuous("LFO depth", 0.0, 0.0, 1.0, 0.01, "",
                         cache::single<&CorrectionEngine::paramLfoDepth>),
    describe::continuous("LFO rate", 0.05, 0.01, 10.0, 0.0001, "Hz",
                         cache::single<&CorrectionEngine::paramLfoRate>),
    describe::enumerated("LFO shape", 1.0, kLfoShapeTexts,
                         cache::centredSingle<&CorrectionEngine::paramLfoShape>),
    describe::continuous("LFO symmetry", 0.0, -1.0, 1.0, 0.01, "",
                         cache::single<&CorrectionEngine::paramLfoSymmetry>),
    describe::boolean("LFO quantise", false, cache::truncated<&CorrectionEngine::paramLfoQuantise>),
    describe::boolean("Formant correction", true,
                      cache::truncated<&CorrectionEngine::paramFormantCorrection>),
    describe::continuous("Formant warp", 0.0, -1.0, 1.0, 0.01, "",
                         cache::single<&CorrectionEngine::paramFormantWarp>),
    describe::continuous("Mix", 1.0, 0.0, 1.0, 0.01, "",
                         cache::single<&CorrectionEngine::paramMix>),
};

// The indices hosts see and the table's rows agree.
static_assert(std::string_view(kParamDescriptions[kParamNoteA].name) == "A");
static_assert(std::string_view(kParamDescriptions[kParamNoteAb].name) == "Ab");
static_assert(std::string_view(kParamDescriptions[kParamRotate].name) == "Output scale rotate");
static_assert(std::string_view(kParamDescriptions[kParamLfoShape].name) == "LFO shape");
static_assert(std::string_view(kParamDescriptions[kParamMix].name) == "Mix");

// Setup only: allocates. Gives `param` the definition `description` asks of
// the framework: its kind's definition, then its display texts.
void defineParameter(iplug::Parameter& param, const ParamDescription& description);

// The parameter `description` defines, at its default value.
iplug::Parameter describedParameter(const ParamDescription& description);

}  // namespace tonequiver
