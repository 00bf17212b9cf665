/*
 * Defines the settings to compare and renders a signal through a new plug-in instance for each
 * call. Rate, block size and parameters are set before resume, so processing starts with the
 * setting in place, and suspend follows the last block.
 */
#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "check.h"
#include "test_signal.h"

namespace compat {

namespace {

constexpr int32_t kBlockSize = 512;
constexpr int32_t kFirstNote = 3;
constexpr int32_t kLastNote = 14;
constexpr int32_t kCorrectionStrength = 15;

}  // namespace

std::vector<Setting> comparedSettings() {
  Setting hardTune{"hardtune", {}};
  // Adds twelve notes, indices 3 to 14; with the strength at 15 the setting holds 13 positions.
  for (int32_t note = kFirstNote; note <= kLastNote; ++note) {
    hardTune.positions.emplace_back(note, 1.0f);
  }
  hardTune.positions.emplace_back(kCorrectionStrength, 1.0f);
  return {Setting{"default", {}}, hardTune};
}

// setup only: allocates
std::vector<float> render(const std::string& pluginPath, const Setting& setting,
                          const std::vector<float>& input) {
  std::string error;
  std::unique_ptr<vsthost::Plugin> plugin = vsthost::Plugin::load(pluginPath, error);
  if (!COMPAT_CHECK(plugin != nullptr)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    // The failed load is already counted, so the caller gets an empty result and can carry on.
    return {};
  }
  plugin->open();
  plugin->setSampleRate(kTestRate);
  plugin->setBlockSize(kBlockSize);
  for (const auto& [index, position] : setting.positions) plugin->setParameter(index, position);
  plugin->resume();

  const size_t frames = input.size();
  std::vector<float> left(frames), right(frames);
  // Both inputs carry the signal, as from a stereo track of a mono voice.
  std::vector<float> inLeft = input, inRight = input;
  for (size_t start = 0; start < frames; start += kBlockSize) {
    // The last block may be shorter: 132300 frames make 258 full blocks and one of 204.
    const auto count = static_cast<int32_t>(std::min<size_t>(kBlockSize, frames - start));
    float* inputs[2] = {inLeft.data() + start, inRight.data() + start};
    float* outputs[2] = {left.data() + start, right.data() + start};
    plugin->processReplacing(inputs, outputs, count);
  }
  plugin->suspend();

  COMPAT_CHECK(left == right);
  COMPAT_CHECK(std::all_of(left.begin(), left.end(), [](float s) { return std::isfinite(s); }));
  return left;
}

}  // namespace compat
