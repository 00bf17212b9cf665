// Cost of the whole plug-in per sample, through its 64-bit processing callback,
// as a host calls it: blocks of 512 samples of a sung-like phrase or of the
// silence after a loud note, with default settings and with hard tune.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugin_host.h"

namespace {

constexpr int32_t kBlock = 512;

enum class Signal { kSung, kSilenceAfterNote };
enum class Setting { kDefault, kHardTune, kHardTuneNoFormant };

// A sung-like phrase: a harmonic source with vibrato gliding between notes.
std::vector<double> sung(double rate, double seconds) {
  std::vector<double> signal(static_cast<size_t>(rate * seconds));
  double phase = 0.0;
  for (size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double note = 57.0 + 5.0 * std::floor(std::fmod(t, 2.0)) + 0.3;
    const double f0 =
        440.0 * std::pow(2.0, (note - 69.0) / 12.0) * (1.0 + 0.01 * std::sin(2.0 * M_PI * 5.5 * t));
    phase += f0 / rate;
    double s = 0.0;
    for (int k = 1; k <= 10; ++k) s += std::sin(2.0 * M_PI * k * phase) / (k * k);
    signal[i] = 0.4 * s;
  }
  return signal;
}

// Half a second of a loud note, then silence.
std::vector<double> silenceAfterNote(double rate, double seconds) {
  std::vector<double> signal = sung(rate, 0.5);
  signal.resize(static_cast<size_t>(rate * seconds), 0.0);
  return signal;
}

void pluginPerSample(benchmark::State& state, double rate, Signal which, Setting setting) {
  std::string error;
  auto plugin = vsthost::Plugin::load(TONEQUIVER_PLUGIN_PATH, error);
  if (!plugin) {
    state.SkipWithError(error.c_str());
    return;
  }
  plugin->open();
  plugin->setSampleRate(rate);
  plugin->setBlockSize(kBlock);
  if (setting != Setting::kDefault) {
    for (int32_t note = 3; note <= 14; ++note) plugin->setParameter(note, 1.0f);  // "snap"
    plugin->setParameter(15, 1.0f);  // "Correction strength"
  }
  if (setting == Setting::kHardTuneNoFormant) plugin->setParameter(24, 0.0f);
  plugin->resume();

  const auto input = which == Signal::kSung ? sung(rate, 4.0) : silenceAfterNote(rate, 4.0);
  std::vector<double> unused(kBlock, 0.0), left(kBlock), right(kBlock);
  double* outputs[] = {left.data(), right.data()};
  // Play the note (and, for the silence case, ring it out) before measuring.
  size_t position = which == Signal::kSung ? 0 : static_cast<size_t>(rate);
  int64_t samples = 0;
  for (auto _ : state) {
    if (position + kBlock > input.size()) position = which == Signal::kSung ? 0 : input.size() / 2;
    double* inputs[] = {const_cast<double*>(input.data() + position), unused.data()};
    plugin->processDouble(inputs, outputs, kBlock);
    benchmark::DoNotOptimize(left.data());
    position += kBlock;
    samples += kBlock;
  }
  // Printed as time per sample, e.g. "72.7ns".
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void registerAll() {
  const std::pair<Setting, const char*> settings[] = {
      {Setting::kDefault, "default"},
      {Setting::kHardTune, "hard_tune"},
      {Setting::kHardTuneNoFormant, "hard_tune_formant_off"}};
  const std::pair<Signal, const char*> signals[] = {{Signal::kSung, "sung"},
                                                    {Signal::kSilenceAfterNote, "silence"}};
  for (double rate : {44100.0, 96000.0}) {
    for (const auto& [setting, settingName] : settings) {
      for (const auto& [signal, signalName] : signals) {
        const std::string name = std::string("plugin/") + std::to_string(static_cast<int>(rate)) +
                                 "/" + settingName + "/" + signalName;
        benchmark::RegisterBenchmark(name.c_str(), pluginPerSample, rate, signal, setting)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
