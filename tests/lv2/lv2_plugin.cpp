/*
 * Plays the LV2 host for one plug-in instance. Loading connects the control, latency and MIDI
 * ports once to buffers this object owns, then activates; the audio ports are connected anew at
 * each run. Longer input is cut into blocks, and each block has its MIDI sequence written before
 * it runs.
 */
#include "lv2_plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <cstring>

#include "tonequiver.h"

namespace lv2test {

std::vector<float> defaultControls() {
  const tonequiver::Tonequiver table;
  std::vector<float> values;
  for (int32_t i = 0; i < table.paramCount(); ++i) {
    values.push_back(static_cast<float>(table.paramAt(i)->value));
  }
  return values;
}

std::unique_ptr<Lv2Plugin> Lv2Plugin::load(double rate, std::string& error) {
  std::unique_ptr<Lv2Plugin> plugin(new Lv2Plugin);
  plugin->descriptor_ = plugin->module_.descriptor();
  if (plugin->descriptor_ == nullptr) {
    error = plugin->module_.error();
    return nullptr;
  }
  plugin->instance_ = plugin->module_.instantiate(rate);
  if (plugin->instance_ == nullptr) {
    error = "instantiate failed";
    return nullptr;
  }
  plugin->controls_ = defaultControls();
  plugin->ports_ = {static_cast<uint32_t>(plugin->controls_.size())};
  // The instance keeps these addresses, so controls_ must not be resized from here on; setControl
  // writes in place and the next run sees the value.
  for (uint32_t port = 0; port < plugin->ports_.controls; ++port) {
    plugin->descriptor_->connect_port(plugin->instance_, port, &plugin->controls_[port]);
  }
  plugin->descriptor_->connect_port(plugin->instance_, plugin->ports_.latency(), &plugin->latency_);
  plugin->midi_.assign(8192, 0);
  plugin->setMidi(nullptr, 0, 0);
  plugin->descriptor_->connect_port(plugin->instance_, plugin->ports_.midiInput(),
                                    plugin->midi_.data());
  plugin->activate();
  return plugin;
}

Lv2Plugin::~Lv2Plugin() {
  // The instance is null when loading gave up early. Cleanup has to happen in this body, since
  // module_ unloads the plug-in's code once the body is done.
  if (instance_ != nullptr) {
    if (active_) descriptor_->deactivate(instance_);
    descriptor_->cleanup(instance_);
  }
}

void Lv2Plugin::activate() {
  descriptor_->activate(instance_);
  active_ = true;
}

void Lv2Plugin::deactivate() {
  descriptor_->deactivate(instance_);
  active_ = false;
}

void Lv2Plugin::run(const float* input, float* output, uint32_t frames) {
  descriptor_->connect_port(instance_, ports_.audioInput(), const_cast<float*>(input));
  descriptor_->connect_port(instance_, ports_.audioOutput(), output);
  descriptor_->run(instance_, frames);
  // Empties the sequence so that the next run doesn't play the same events again.
  setMidi(nullptr, 0, 0);
}

// Each event: its time and atom header, three MIDI bytes, padding to 8 bytes.
void Lv2Plugin::setMidi(const testutil::TimedMidi* events, std::size_t count, int64_t start) {
  auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(midi_.data());
  sequence->atom.type = module_.map(LV2_ATOM__Sequence);
  sequence->body.unit = 0;  // frames
  sequence->body.pad = 0;
  auto* bytes = reinterpret_cast<uint8_t*>(sequence + 1);
  for (std::size_t i = 0; i < count; ++i) {
    auto* event = reinterpret_cast<LV2_Atom_Event*>(bytes);
    // Event times count from the start of the block: frame 600 in a block starting at 512 becomes
    // 88.
    event->time.frames = events[i].frame - start;
    event->body.size = 3;
    event->body.type = module_.map(LV2_MIDI__MidiEvent);
    std::memcpy(event + 1, events[i].bytes, 3);
    bytes += sizeof(LV2_Atom_Event) + 8;
  }
  // An atom's size leaves out its own header but counts the sequence body's 8 bytes, so an empty
  // sequence has size 8 and each event adds 24.
  sequence->atom.size = static_cast<uint32_t>(bytes - reinterpret_cast<uint8_t*>(&sequence->body));
}

// Events must be sorted by frame, as one forward pass hands them out, and the block size must be
// above zero for the loop to advance. With 1000 samples and blocks of 512 the runs are 512 and 488
// frames, and an event at frame 512 goes to the second run at time 0.
std::vector<float> Lv2Plugin::process(const std::vector<float>& input, uint32_t block,
                                      const std::vector<testutil::TimedMidi>& events) {
  std::vector<float> output(input.size());
  std::size_t next = 0;
  for (std::size_t done = 0; done < input.size(); done += block) {
    const auto frames = static_cast<uint32_t>(std::min<std::size_t>(block, input.size() - done));
    std::size_t last = next;
    while (last < events.size() && events[last].frame < static_cast<int64_t>(done + frames)) ++last;
    setMidi(events.data() + next, last - next, static_cast<int64_t>(done));
    next = last;
    run(input.data() + done, output.data() + done, frames);
  }
  return output;
}

void Lv2Plugin::processInPlace(std::vector<float>& samples) {
  run(samples.data(), samples.data(), static_cast<uint32_t>(samples.size()));
}

}  // namespace lv2test
