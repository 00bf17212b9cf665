// The demo's singer: a short sung-like phrase synthesised from nothing, a
// voiced source with vibrato and glides between notes filtered through
// vowel-like resonances, each note deliberately off key. Deterministic.
#pragma once

#include <vector>

namespace tonequiver::cli {

constexpr int kDemoSampleRate = 44100;

// Mono samples at kDemoSampleRate, peaking at half of full scale.
std::vector<double> synthesiseDemoPhrase();

}  // namespace tonequiver::cli
