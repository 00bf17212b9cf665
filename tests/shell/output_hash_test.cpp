// The plug-in's output, bit for bit: long signals under many settings and host
// block patterns are rendered through the 64-bit processing callback and their
// hashes compared with a recorded table (output_hash_table.h). Any change of
// arithmetic anywhere in the processing, however small, changes a hash; a
// change that is only meant to make the processing faster must leave them all.
//
// Each case records two hashes: one of its first kPrefixFrames output frames
// and one of its whole output. Sanitizer builds, many times slower, render and
// compare the prefixes only.
//
// Regenerating the table after an intended change of the output:
//   scripts/update-output-hashes.sh
// which runs this test with TONEQUIVER_WRITE_HASHES=<table file> in a release
// build: every case is rendered and the table file rewritten, and the test
// reports itself skipped, so that a run that rewrote the table is never taken
// for a pass.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "loaded_plugin.h"
#include "output_hash_table.h"
#include "tonequiver.h"

namespace shelltest {
namespace {

#if defined(TONEQUIVER_SANITIZED) && TONEQUIVER_SANITIZED
constexpr bool kPrefixOnly = true;
#else
constexpr bool kPrefixOnly = false;
#endif

constexpr size_t kPrefixFrames = 24000;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

enum class Signal { kSung, kGlide, kNoise, kSilence, kBursts };
// In the order of the names in allCases().
enum class Setting { kDefault, kHardTune, kFormantOff, kWarpMixShift };
// Host blocks: one fixed size, or a cycle of sizes from 1 to 4096.
enum class Blocks { k1, k64, k512, k4096, kVaried };

struct HashCase {
  std::string name;
  Signal signal;
  double rate;
  double seconds;
  Setting setting;
  Blocks blocks;
  int32_t automationEvery;  // parameters move every this many blocks; 0: never
};

// Deterministic white noise in [-1, 1): a 64-bit linear congruential generator.
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed) {}
  double next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) * 0x1.0p-52 - 1.0;
  }

 private:
  uint64_t state_;
};

// A sung-like phrase: notes a few semitones apart, sung slightly off pitch with
// vibrato and a short glide into each note, over ten harmonics and a little
// breath noise, with a pause between phrases.
std::vector<double> sung(double rate, size_t frames) {
  std::vector<double> signal(frames);
  const double notes[] = {57.3, 60.8, 64.2, 62.1, 59.6, 55.4};
  Noise breath(7);
  double phase = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double noteTime = std::fmod(t, 0.6);
    const int noteIndex = static_cast<int>(t / 0.6) % 6;
    const double previous = notes[(noteIndex + 5) % 6];
    const double glide = noteTime < 0.05 ? 1.0 - noteTime / 0.05 : 0.0;
    const double note = notes[noteIndex] + (previous - notes[noteIndex]) * glide;
    const double f0 =
        440.0 * std::pow(2.0, (note - 69.0) / 12.0) * (1.0 + 0.012 * std::sin(kTwoPi * 5.5 * t));
    phase += f0 / rate;
    double s = 0.0;
    for (int k = 1; k <= 10; ++k) s += std::sin(kTwoPi * k * phase) / (k * k);
    const bool pause = std::fmod(t, 3.6) > 3.3;
    signal[i] = pause ? 0.001 * breath.next() : 0.4 * s + 0.002 * breath.next();
  }
  return signal;
}

// An exponential sweep of a harmonic tone from 60 Hz to 1.2 kHz and back.
std::vector<double> glide(double rate, size_t frames) {
  std::vector<double> signal(frames);
  const double duration = static_cast<double>(frames) / rate;
  double phase = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double x = 1.0 - std::fabs(2.0 * t / duration - 1.0);
    phase += 60.0 * std::pow(20.0, x) / rate;
    signal[i] = 0.5 * std::sin(kTwoPi * phase) + 0.2 * std::sin(2.0 * kTwoPi * phase + 0.3 * x);
  }
  return signal;
}

std::vector<double> noise(size_t frames) {
  std::vector<double> signal(frames);
  Noise source(12345);
  for (double& s : signal) s = 0.5 * source.next();
  return signal;
}

// The sung phrase interrupted by what a broken upstream chain can send: bursts
// of near-full-range floats, values beyond single precision, NaN, infinities
// and subnormals, each followed by the voice again.
std::vector<double> bursts(double rate, size_t frames) {
  std::vector<double> signal = sung(rate, frames);
  const double specials[] = {1e38,
                             -1e38,
                             3e38,
                             1e300,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e-40,
                             -1e-310};
  Noise source(99);
  const size_t every = static_cast<size_t>(rate * 0.7);
  size_t burst = 0;
  for (size_t start = every / 2; start < frames; start += every, ++burst) {
    const size_t length = 1 + (burst * 37) % 900;
    for (size_t j = start; j < frames && j < start + length; ++j) {
      const double special = specials[(burst + j) % std::size(specials)];
      // Alternate between bursts of one special value and mixed ones.
      signal[j] = burst % 2 == 0 ? special * source.next() : special;
    }
  }
  return signal;
}

std::vector<double> render(Signal signal, double rate, size_t frames) {
  switch (signal) {
    case Signal::kSung:
      return sung(rate, frames);
    case Signal::kGlide:
      return glide(rate, frames);
    case Signal::kNoise:
      return noise(frames);
    case Signal::kSilence:
      return std::vector<double>(frames, 0.0);
    case Signal::kBursts:
      return bursts(rate, frames);
  }
  return {};
}

void applySetting(vsthost::Plugin& plugin, Setting setting) {
  using namespace tonequiver;
  switch (setting) {
    case Setting::kDefault:
      break;
    case Setting::kHardTune:
      for (int32_t note = kParamNoteA; note <= kParamNoteAb; ++note) {
        plugin.setParameter(note, 1.0f);  // "snap"
      }
      plugin.setParameter(kParamStrength, 1.0f);
      break;
    case Setting::kFormantOff:
      applySetting(plugin, Setting::kHardTune);
      plugin.setParameter(kParamFormantCorrection, 0.0f);
      break;
    case Setting::kWarpMixShift:
      plugin.setParameter(kParamNoteA + 1, 0.0f);  // Bb "out"
      plugin.setParameter(kParamNoteA + 6, 0.0f);  // Eb "out"
      plugin.setParameter(kParamStrength, 0.8f);
      plugin.setParameter(kParamSmooth, 0.35f);
      plugin.setParameter(kParamShift, 0.5f + 3.0f / 24.0f);  // +3 semitones
      plugin.setParameter(kParamFormantWarp, 0.8f);           // +0.6
      plugin.setParameter(kParamMix, 0.7f);
      break;
  }
}

// Host automation: a few parameters moved to pseudo-random positions, the
// formant correction switched now and then.
void automate(vsthost::Plugin& plugin, Noise& moves) {
  using namespace tonequiver;
  const int32_t moved[] = {kParamStrength, kParamSmooth,     kParamShift, kParamFormantWarp,
                           kParamMix,      kParamFixedPitch, kParamPull,  kParamLfoDepth,
                           kParamRotate,   kParamNoteA + 4,  kParamRefA,  kParamFormantCorrection};
  for (int k = 0; k < 3; ++k) {
    const double pick = 0.5 * (moves.next() + 1.0);
    const int32_t index = moved[static_cast<size_t>(pick * static_cast<double>(std::size(moved)))];
    double position = 0.5 * (moves.next() + 1.0);
    if (index == kParamFormantCorrection) position = position < 0.25 ? 0.0 : 1.0;
    plugin.setParameter(index, static_cast<float>(position));
  }
}

int32_t blockFrames(Blocks blocks, size_t blockNumber) {
  static constexpr int32_t kVariedCycle[] = {1, 4096, 7, 512, 333, 2, 1999, 64, 4095, 17, 1024};
  switch (blocks) {
    case Blocks::k1:
      return 1;
    case Blocks::k64:
      return 64;
    case Blocks::k512:
      return 512;
    case Blocks::k4096:
      return 4096;
    case Blocks::kVaried:
      return kVariedCycle[blockNumber % std::size(kVariedCycle)];
  }
  return 512;
}

// 64-bit hash of a run of doubles, taken word by word: multiply-xorshift
// mixing of each sample's bit pattern.
class OutputHash {
 public:
  void add(double sample) {
    uint64_t bits = 0;
    std::memcpy(&bits, &sample, sizeof bits);
    state_ = (state_ ^ bits) * 0x9E3779B97F4A7C15ull;
    state_ ^= state_ >> 29;
  }
  uint64_t value() const { return state_ ^ (state_ >> 32); }

 private:
  uint64_t state_ = 0xCBF29CE484222325ull;
};

struct CaseHashes {
  uint64_t prefix = 0;
  uint64_t whole = 0;
  size_t frames = 0;
};

CaseHashes renderCase(const HashCase& c, bool prefixOnly) {
  auto plugin = loadTonequiver();
  if (plugin == nullptr) return {};
  const size_t total = static_cast<size_t>(c.rate * c.seconds);
  const size_t frames = prefixOnly ? std::min(total, kPrefixFrames) : total;
  // The whole signal, then its start: the glide's course depends on its length.
  std::vector<double> input = render(c.signal, c.rate, total);
  input.resize(frames);

  plugin->open();
  plugin->setSampleRate(c.rate);
  plugin->setBlockSize(4096);
  applySetting(*plugin, c.setting);
  plugin->resume();

  std::vector<double> out0(frames), out1(frames);
  std::vector<double> unusedInput(4096, 0.25);
  Noise moves(static_cast<uint64_t>(c.automationEvery) * 1000003u + 5u);
  OutputHash prefix, whole;
  size_t done = 0;
  for (size_t block = 0; done < frames; ++block) {
    if (c.automationEvery > 0 && block % static_cast<size_t>(c.automationEvery) == 0) {
      automate(*plugin, moves);
    }
    const auto count = static_cast<int32_t>(
        std::min<size_t>(static_cast<size_t>(blockFrames(c.blocks, block)), frames - done));
    double* inputs[2] = {const_cast<double*>(input.data() + done), unusedInput.data()};
    double* outputs[2] = {out0.data() + done, out1.data() + done};
    plugin->processDouble(inputs, outputs, count);
    done += static_cast<size_t>(count);
  }
  for (size_t i = 0; i < frames; ++i) {
    for (double sample : {out0[i], out1[i]}) {
      whole.add(sample);
      if (i < kPrefixFrames) prefix.add(sample);
    }
  }
  return {prefix.value(), whole.value(), frames};
}

// Every signal under every setting in host blocks of 512 at 44.1 kHz; the sung
// phrase at other rates (88.2 and 96 kHz run on the longer buffer); then the
// sung phrase and the bursts in other block patterns and under automation.
std::vector<HashCase> allCases() {
  const std::pair<Signal, double> signals[] = {{Signal::kSung, 8.0},
                                               {Signal::kGlide, 4.0},
                                               {Signal::kNoise, 3.0},
                                               {Signal::kSilence, 2.0},
                                               {Signal::kBursts, 6.0}};
  const char* signalNames[] = {"sung", "glide", "noise", "silence", "bursts"};
  const char* settingNames[] = {"default", "hard_tune", "formant_off", "warp_mix_shift"};
  std::vector<HashCase> cases;
  for (size_t i = 0; i < std::size(signals); ++i) {
    for (size_t k = 0; k < std::size(settingNames); ++k) {
      cases.push_back({std::string(signalNames[i]) + "/" + settingNames[k], signals[i].first,
                       44100.0, signals[i].second, static_cast<Setting>(k), Blocks::k512, 0});
    }
  }
  const HashCase others[] = {
      {"sung_22050/hard_tune", Signal::kSung, 22050.0, 6.0, Setting::kHardTune, Blocks::k512, 0},
      {"sung_48000/default", Signal::kSung, 48000.0, 6.0, Setting::kDefault, Blocks::k512, 0},
      {"sung_48000/hard_tune", Signal::kSung, 48000.0, 6.0, Setting::kHardTune, Blocks::k512, 0},
      {"sung_88200/hard_tune", Signal::kSung, 88200.0, 4.0, Setting::kHardTune, Blocks::k512, 0},
      {"sung_96000/default", Signal::kSung, 96000.0, 4.0, Setting::kDefault, Blocks::k512, 0},
      {"sung_96000/hard_tune", Signal::kSung, 96000.0, 4.0, Setting::kHardTune, Blocks::k512, 0},
      {"sung_96000/formant_off", Signal::kSung, 96000.0, 4.0, Setting::kFormantOff, Blocks::k512,
       0},
      {"sung/hard_tune/blocks_1", Signal::kSung, 44100.0, 2.0, Setting::kHardTune, Blocks::k1, 0},
      {"sung/hard_tune/blocks_64", Signal::kSung, 44100.0, 4.0, Setting::kHardTune, Blocks::k64, 0},
      {"sung/hard_tune/blocks_4096", Signal::kSung, 44100.0, 4.0, Setting::kHardTune, Blocks::k4096,
       0},
      {"sung/warp_mix_shift/blocks_varied", Signal::kSung, 44100.0, 4.0, Setting::kWarpMixShift,
       Blocks::kVaried, 0},
      {"sung/automation_1", Signal::kSung, 44100.0, 3.0, Setting::kHardTune, Blocks::k64, 1},
      {"sung/automation_3", Signal::kSung, 44100.0, 4.0, Setting::kDefault, Blocks::kVaried, 3},
      {"sung/automation_17", Signal::kSung, 44100.0, 8.0, Setting::kHardTune, Blocks::k512, 17},
      {"bursts/automation_3", Signal::kBursts, 44100.0, 4.0, Setting::kWarpMixShift,
       Blocks::kVaried, 3},
      {"sung_96000/automation_17", Signal::kSung, 96000.0, 4.0, Setting::kWarpMixShift,
       Blocks::kVaried, 17},
  };
  cases.insert(cases.end(), std::begin(others), std::end(others));
  return cases;
}

const RecordedHashes* recorded(const std::string& name) {
  for (const RecordedHashes& r : kRecordedHashes) {
    if (name == r.name) return &r;
  }
  return nullptr;
}

// Rewrites the table file with the hashes of every case; false if it cannot.
bool writeTable(const char* path, const std::vector<HashCase>& cases,
                const std::vector<CaseHashes>& hashes) {
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) return false;
  std::fprintf(file,
               "// Recorded by scripts/update-output-hashes.sh: the hashes that\n"
               "// output_hash_test.cpp compares against. Do not edit by hand.\n"
               "#pragma once\n\n"
               "#include <cstdint>\n\n"
               "namespace shelltest {\n\n"
               "struct RecordedHashes {\n"
               "  const char* name;\n"
               "  uint64_t prefix;  // of the first output frames, see kPrefixFrames\n"
               "  uint64_t whole;\n"
               "};\n\n"
               "inline constexpr RecordedHashes kRecordedHashes[] = {\n");
  for (size_t k = 0; k < hashes.size(); ++k) {
    std::fprintf(file, "    {\"%s\", 0x%016" PRIx64 "u, 0x%016" PRIx64 "u},\n",
                 cases[k].name.c_str(), hashes[k].prefix, hashes[k].whole);
  }
  std::fprintf(file, "};\n\n}  // namespace shelltest\n");
  return std::fclose(file) == 0;
}

TEST(OutputHashes, EveryCaseMatchesTheRecordedTable) {
  const char* writePath = std::getenv("TONEQUIVER_WRITE_HASHES");
  if (writePath != nullptr && kPrefixOnly) {
    FAIL() << "the table needs whole renders: regenerate it with a build without sanitizers";
  }
  std::vector<CaseHashes> hashes;
  const std::vector<HashCase> cases = allCases();
  for (const HashCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CaseHashes h = renderCase(c, kPrefixOnly);
    ASSERT_GT(h.frames, 0u);
    hashes.push_back(h);
    if (writePath != nullptr) continue;
    const RecordedHashes* r = recorded(c.name);
    ASSERT_NE(r, nullptr) << "no recorded hashes: run scripts/update-output-hashes.sh";
    EXPECT_EQ(h.prefix, r->prefix) << "the first " << kPrefixFrames << " frames differ";
    if (!kPrefixOnly) {
      EXPECT_EQ(h.whole, r->whole) << "the output differs after the prefix";
    }
  }
  if (writePath != nullptr) {
    ASSERT_TRUE(writeTable(writePath, cases, hashes)) << "cannot write " << writePath;
    GTEST_SKIP() << "table rewritten at " << writePath << "; rebuild and run again to check it";
  }
}

}  // namespace
}  // namespace shelltest
