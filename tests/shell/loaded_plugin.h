// Loading the built Tonequiver module through our host library, and small
// helpers shared by the shell tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "plugin_host.h"
#include "vst2/abi.h"

namespace shelltest {

// The host keeps its log of the plug-in's requests, which some tests inspect.
inline std::unique_ptr<vsthost::Plugin> loadTonequiver(vsthost::HostIdentity identity = {}) {
  std::string error;
  auto plugin = vsthost::Plugin::load(TONEQUIVER_PLUGIN_PATH, error, std::move(identity),
                                      vsthost::HostLogging::keep);
  EXPECT_NE(plugin, nullptr) << error;
  return plugin;
}

// A loaded and opened instance, as a host has it before processing.
class OpenedPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin = loadTonequiver();
    ASSERT_NE(plugin, nullptr);
    plugin->open();
  }

  std::unique_ptr<vsthost::Plugin> plugin;
};

// A voiced test signal: a 196 Hz tone with a few harmonics at 44100 Hz.
inline std::vector<float> voice(std::size_t frames) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / 44100.0;
    double v = 0.0;
    for (int h = 1; h <= 4; ++h) v += std::sin(2.0 * std::numbers::pi * 196.0 * h * t) / (2.0 * h);
    samples[i] = static_cast<float>(v);
  }
  return samples;
}

inline vst2::VstSpeakerArrangement arrangement(int32_t channels) {
  vst2::VstSpeakerArrangement a{};
  a.numChannels = channels;
  return a;
}

inline intptr_t setArrangement(vsthost::Plugin& plugin, int32_t inputs, int32_t outputs) {
  vst2::VstSpeakerArrangement in = arrangement(inputs);
  vst2::VstSpeakerArrangement out = arrangement(outputs);
  return plugin.dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out);
}

}  // namespace shelltest
