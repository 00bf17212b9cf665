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

#include "correction_engine.h"
#include "framework/parameter.h"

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
inline constexpr std::array<const char*, 3> kLfoShapeTexts = {"square", "sine", "triangle"};

namespace detail {

constexpr ParamDescription continuous(const char* name, double defaultValue, double min, double max,
                                      double step, const char* label, CacheStore store) {
  return {name, ParamKind::continuous, defaultValue, min, max, step, label, {}, store};
}

template <std::size_t note>
constexpr ParamDescription noteState() {
  return {kPitchClassNames[note], ParamKind::enumerated,   1, 0, 2, 1, "",
          kNoteStateTexts,        cache::centredNote<note>};
}

using E = CorrectionEngine;

}  // namespace detail

// Indexed by ParamIndex.
inline constexpr std::array<ParamDescription, kParamCount> kParamDescriptions = {
    detail::continuous("Concert A ref", 440.0, 430.0, 450.0, 0.1, "Hz",
                       cache::single<&detail::E::paramRefA>),
    detail::continuous("Fixed pitch", 0.0, -36.0, 36.0, 0.01, "semitones",
                       cache::single<&detail::E::paramFixedPitch>),
    detail::continuous("Pull to fixed pitch", 0.0, 0.0, 1.0, 0.01, "",
                       cache::single<&detail::E::paramPull>),
    detail::noteState<0>(),
    detail::noteState<1>(),
    detail::noteState<2>(),
    detail::noteState<3>(),
    detail::noteState<4>(),
    detail::noteState<5>(),
    detail::noteState<6>(),
    detail::noteState<7>(),
    detail::noteState<8>(),
    detail::noteState<9>(),
    detail::noteState<10>(),
    detail::noteState<11>(),
    detail::continuous("Correction strength", 0.0, 0.0, 1.0, 0.01, "",
                       cache::single<&detail::E::paramStrength>),
    detail::continuous("Correction smoothness", 0.0, 0.0, 1.0, 0.01, "",
                       cache::single<&detail::E::paramSmooth>),
    detail::continuous("Pitch shift", 0.0, -12.0, 12.0, 0.01, "semitones",
                       cache::single<&detail::E::paramShift>),
    ParamDescription{"Output scale rotate",
                     ParamKind::integer,
                     0,
                     -3,
                     3,
                     1,
                     "steps",
                     {},
                     cache::truncated<&detail::E::paramRotate>},
    detail::continuous("LFO depth", 0.0, 0.0, 1.0, 0.01, "",
                       cache::single<&detail::E::paramLfoDepth>),
    detail::continuous("LFO rate", 0.05, 0.01, 10.0, 0.0001, "Hz",
                       cache::single<&detail::E::paramLfoRate>),
    ParamDescription{"LFO shape", ParamKind::enumerated, 1, 0, 2, 1, "", kLfoShapeTexts,
                     cache::centredSingle<&detail::E::paramLfoShape>},
    detail::continuous("LFO symmetry", 0.0, -1.0, 1.0, 0.01, "",
                       cache::single<&detail::E::paramLfoSymmetry>),
    ParamDescription{"LFO quantise",
                     ParamKind::boolean,
                     0,
                     0,
                     1,
                     1,
                     "",
                     {},
                     cache::truncated<&detail::E::paramLfoQuantise>},
    ParamDescription{"Formant correction",
                     ParamKind::boolean,
                     1,
                     0,
                     1,
                     1,
                     "",
                     {},
                     cache::truncated<&detail::E::paramFormantCorrection>},
    detail::continuous("Formant warp", 0.0, -1.0, 1.0, 0.01, "",
                       cache::single<&detail::E::paramFormantWarp>),
    detail::continuous("Mix", 1.0, 0.0, 1.0, 0.01, "", cache::single<&detail::E::paramMix>),
};

// Setup only: allocates. Gives `param` the definition `description` asks of
// the framework: its kind's definition, then its display texts.
void defineParameter(iplug::Parameter& param, const ParamDescription& description);

// The parameter `description` defines, at its default value.
iplug::Parameter describedParameter(const ParamDescription& description);

}  // namespace tonequiver
