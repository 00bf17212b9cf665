/*
 * Renders a signal through a VST 2.4 plug-in to give the LV2 tests something to compare with. Each
 * render loads its own instance, brings it to the running state, applies its settings and then
 * feeds the input block by block, with parameter changes and MIDI delivered ahead of the block
 * they belong to. Nothing carries over between renders. A failed load fails the calling test and
 * yields an empty result, or -1 for the latency.
 */
#include "vst_reference.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "plugin_host.h"
#include "tonequiver.h"

namespace lv2test {
namespace {

constexpr int32_t kBlock = 512;

// Rate and block size are set before resume, while the plug-in is not yet processing. ASSERT needs
// a void function, hence EXPECT and a null return.
std::unique_ptr<vsthost::Plugin> runningVst(double rate) {
  std::string error;
  auto plugin = vsthost::Plugin::load(TONEQUIVER_PLUGIN_PATH, error);
  EXPECT_NE(plugin, nullptr) << error;
  if (plugin == nullptr) return nullptr;
  plugin->open();
  plugin->setSampleRate(rate);
  plugin->setBlockSize(kBlock);
  plugin->resume();
  return plugin;
}

std::vector<float> render(vsthost::Plugin& plugin, const std::vector<float>& input,
                          const std::vector<Change>& changes = {},
                          const std::vector<testutil::TimedMidi>& events = {}) {
  std::vector<float> in = input, silent(kBlock, 0.0f), output(input.size()), second(kBlock);
  std::size_t next = 0;
  for (std::size_t done = 0; done < input.size(); done += kBlock) {
    // A change is applied only if its frame is exactly a block start: 512 takes effect before the
    // second block, 700 would match none.
    for (const Change& change : changes) {
      if (change.frame == done)
        plugin.setParameter(change.setting.index, positionFor(change.setting));
    }
    const auto frames = static_cast<int32_t>(std::min<std::size_t>(kBlock, input.size() - done));
    std::vector<vsthost::MidiMessage> messages;
    // Events must be sorted by frame. One at frame 512 misses the first block and opens the second
    // with deltaFrames 0.
    for (; next < events.size() && events[next].frame < static_cast<int64_t>(done) + frames;
         ++next) {
      vsthost::MidiMessage message;
      message.deltaFrames = static_cast<int32_t>(events[next].frame - static_cast<int64_t>(done));
      std::copy(events[next].bytes, events[next].bytes + 3, message.bytes);
      messages.push_back(message);
    }
    if (!messages.empty()) plugin.sendMidi(messages);
    // The signal enters on the first channel and the second gets silence. Only the first output is
    // returned; the second is overwritten by each block.
    float* inputs[2] = {in.data() + done, silent.data()};
    float* outputs[2] = {output.data() + done, second.data()};
    plugin.processReplacing(inputs, outputs, frames);
  }
  return output;
}

}  // namespace

// The index must name an existing parameter, as the pointer is used unchecked. In a range of -12
// to 12 the value 6 gives 18 / 24 = 0.75.
float positionFor(const Setting& setting) {
  const tonequiver::Tonequiver table;
  const iplug::Parameter& param = *table.paramAt(setting.index);
  return static_cast<float>((static_cast<double>(setting.value) - param.min) /
                            (param.max - param.min));
}

std::vector<float> renderVst(const std::vector<float>& input, double rate,
                             const std::vector<Setting>& settings,
                             const std::vector<Change>& changes) {
  auto plugin = runningVst(rate);
  if (plugin == nullptr) return {};
  for (const Setting& setting : settings) {
    plugin->setParameter(setting.index, positionFor(setting));
  }
  return render(*plugin, input, changes);
}

std::vector<float> renderVstPositions(const std::vector<float>& input, double rate,
                                      const std::vector<float>& positions) {
  auto plugin = runningVst(rate);
  if (plugin == nullptr) return {};
  // An entry's place is its parameter index; a shorter list leaves the remaining parameters
  // untouched.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    plugin->setParameter(static_cast<int32_t>(i), positions[i]);
  }
  return render(*plugin, input);
}

std::vector<float> renderVstNotes(const std::vector<float>& input, double rate,
                                  const std::vector<testutil::TimedMidi>& events) {
  auto plugin = runningVst(rate);
  if (plugin == nullptr) return {};
  return render(*plugin, input, {}, events);
}

int32_t vstLatency(double rate) {
  auto plugin = runningVst(rate);
  return plugin != nullptr ? plugin->effect()->initialDelay : -1;
}

std::vector<Setting> hardTuneCMajor() {
  using namespace tonequiver;
  constexpr float kOut = 0.0f;
  constexpr float kSnap = 2.0f;
  // A Bb B C Db D Eb E F Gb G Ab
  constexpr float kCMajor[12] = {kSnap, kOut,  kSnap, kSnap, kOut,  kSnap,
                                 kOut,  kSnap, kSnap, kOut,  kSnap, kOut};
  std::vector<Setting> settings;
  // Relies on the note parameters being consecutive from A: note 3 is C and gets kSnap.
  for (int32_t note = 0; note < 12; ++note) settings.push_back({kParamNoteA + note, kCMajor[note]});
  settings.push_back({kParamStrength, 1.0f});
  settings.push_back({kParamSmooth, 0.0f});
  return settings;
}

}  // namespace lv2test
