// Played notes through the LV2 plug-in's MIDI input: in process and through
// lilv, a host library, the melody sounds as through the VST 2.4 plug-in.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <cstring>

#include "lv2_plugin.h"
#include "plugin_uri.h"
#include "vst_reference.h"

namespace lv2test {
namespace {

// Two and a half seconds at 44100 Hz, 110250 frames. Blocks of 512, 1000 or 4096 frames don't
// divide it, so a run ends with a short block of 170, 250 or 3754 frames.
constexpr std::size_t kFrames = 2 * 44100 + 44100 / 2;

// Blocks of 4096 run in several of the glue's pieces, and 1000 cuts the
// events at other places than the VST reference's 512.
TEST(Lv2Notes, PlayedMelodySoundsAsInTheVstPlugin) {
  const std::vector<float> input = testutil::sungTone(kFrames);
  const std::vector<float> reference =
      renderVstNotes(input, testutil::kNoteRate, testutil::playedMelody());
  for (uint32_t block : {512u, 1000u, 4096u}) {
    // A new instance for each block size keeps engine state and held notes of one run out of the
    // next; the comparison is exact, without a tolerance.
    std::string error;
    auto plugin = Lv2Plugin::load(testutil::kNoteRate, error);
    ASSERT_NE(plugin, nullptr) << error;
    const std::vector<float> output = plugin->process(input, block, testutil::playedMelody());
    EXPECT_TRUE(output == reference) << "blocks of " << block;
  }
}

// A reactivation starts the engine afresh, and no note held before sounds
// again when a later one ends.
TEST(Lv2Notes, ReactivationEndsTheNotes) {
  const std::vector<float> input = testutil::sungTone(44100);
  std::string error;
  auto fresh = Lv2Plugin::load(testutil::kNoteRate, error);
  ASSERT_NE(fresh, nullptr) << error;
  const std::vector<testutil::TimedMidi> later = {{100, {0x90, 60, 100}}, {20001, {0x80, 60, 0}}};
  const std::vector<float> expected = fresh->process(input, 512, later);
  auto played = Lv2Plugin::load(testutil::kNoteRate, error);
  ASSERT_NE(played, nullptr) << error;
  // Note 72 gets no note-off, so it is still held when the plug-in is deactivated. If it survived,
  // the end of note 60 at frame 20001 could bring it back and the output would differ from the
  // fresh plug-in's.
  played->process(input, 512, {{100, {0x90, 72, 100}}});
  played->deactivate();
  played->activate();
  EXPECT_TRUE(played->process(input, 512, later) == expected);
}

TEST(Lv2Notes, HostWithoutTheUridMapIsRefused) {
  Lv2Module module;
  ASSERT_NE(module.descriptor(), nullptr) << module.error();
  // The check on the next line is an EXPECT, so that an instance made against expectation still
  // reaches cleanup.
  LV2_Handle instance = module.instantiate(44100.0, false);
  EXPECT_EQ(instance, nullptr);
  if (instance != nullptr) module.descriptor()->cleanup(instance);
}

// lilv's world reads the bundle's description: the ports found by their
// symbols, the required feature given, the notes sent as atom events.
class LilvHost {
 public:
  // The bundle URI ends in a slash because lilv resolves the bundle's files against it. The nodes
  // are the caller's to free, but plugin_ belongs to the world; it stays null if the URI isn't
  // found, which start() checks.
  LilvHost() : world_(lilv_world_new()) {
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, TONEQUIVER_LV2_BUNDLE "/");
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(world_, tonequiver::lv2::kPluginUri);
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
  }
  // The instance goes before the world whose plug-in it came from, and is deactivated first, since
  // start() activates each instance it keeps.
  ~LilvHost() {
    if (instance_ != nullptr) {
      lilv_instance_deactivate(instance_);
      lilv_instance_free(instance_);
    }
    lilv_world_free(world_);
  }
  // A copy would free the world and instance twice, and its map_ would still point to the first
  // host.
  LilvHost(const LilvHost&) = delete;
  LilvHost& operator=(const LilvHost&) = delete;

  // Must succeed before process() is called. On false no instance is left, and the destructor
  // copes with that.
  bool start(double rate) {
    if (plugin_ == nullptr) return false;
    const LV2_Feature mapFeature = {LV2_URID__map, &map_};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    instance_ = lilv_plugin_instantiate(plugin_, rate, features);
    if (instance_ == nullptr) return false;
    const uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    // Sized once, before connecting, because the ports keep pointers into this vector. Every port
    // first gets a slot with its default; the MIDI port is redirected below and the audio ports in
    // process(), before the first run.
    defaults_.assign(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults_.data());
    for (uint32_t port = 0; port < ports; ++port) {
      lilv_instance_connect_port(instance_, port, &defaults_[port]);
    }
    in_ = portIndex("in");
    out_ = portIndex("out");
    midi_ = portIndex("midi_in");
    // 64-bit elements give the sequence the 8-byte alignment that atoms need. The buffer isn't
    // resized later, so one connection serves all blocks.
    sequence_.assign(4096, 0);
    lilv_instance_connect_port(instance_, midi_, sequence_.data());
    lilv_instance_activate(instance_);
    return true;
  }

  // Events must be in ascending frame order, counted from the start of input: next only moves
  // forward, and the first event beyond a block ends that block's list. Events at or after the end
  // of input are not sent.
  std::vector<float> process(const std::vector<float>& input, uint32_t block,
                             const std::vector<testutil::TimedMidi>& events) {
    std::vector<float> in = input, output(input.size());
    std::size_t next = 0;
    for (std::size_t done = 0; done < input.size(); done += block) {
      const auto frames = static_cast<uint32_t>(std::min<std::size_t>(block, input.size() - done));
      auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(sequence_.data());
      sequence->atom.type = map(LV2_ATOM__Sequence);
      // An empty sequence still counts its 8-byte body header. Unit 0 means that the time stamps
      // are in frames.
      sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
      sequence->body.unit = 0;
      sequence->body.pad = 0;
      for (; next < events.size() && events[next].frame < static_cast<int64_t>(done + frames);
           ++next) {
        // atom.size doubles as the write position: the first event starts 8 bytes into the body,
        // the second at 32.
        auto* event = reinterpret_cast<LV2_Atom_Event*>(
            reinterpret_cast<uint8_t*>(&sequence->body) + sequence->atom.size);
        // Times are relative to the block: frame 1000 in the block starting at 512 becomes 488.
        event->time.frames = events[next].frame - static_cast<int64_t>(done);
        event->body = {3, map(LV2_MIDI__MidiEvent)};
        std::memcpy(event + 1, events[next].bytes, 3);
        // The 3 MIDI bytes are padded to 8, as events in a sequence start at multiples of 8;
        // body.size stays 3. With the 16-byte event header each event takes 24 bytes.
        sequence->atom.size += sizeof(LV2_Atom_Event) + 8;
      }
      lilv_instance_connect_port(instance_, in_, in.data() + done);
      lilv_instance_connect_port(instance_, out_, output.data() + done);
      lilv_instance_run(instance_, frames);
    }
    return output;
  }

 private:
  uint32_t portIndex(const char* symbol) {
    LilvNode* name = lilv_new_string(world_, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, name);
    // The port belongs to the plug-in, so only the name is freed. An unknown symbol fails the test
    // and falls back to index 0.
    lilv_node_free(name);
    EXPECT_NE(port, nullptr) << symbol;
    return port != nullptr ? lilv_port_get_index(plugin_, port) : 0;
  }

  // Numbers URIs from 1 in the order they are first asked for, as 0 is not a valid URID. The
  // plug-in and process() share this table, so the event types written here match the numbers the
  // plug-in was given.
  uint32_t map(const char* uri) {
    for (std::size_t i = 0; i < uris_.size(); ++i) {
      if (uris_[i] == uri) return static_cast<uint32_t>(i + 1);
    }
    uris_.emplace_back(uri);
    return static_cast<uint32_t>(uris_.size());
  }

  LilvWorld* world_;
  const LilvPlugin* plugin_ = nullptr;
  LilvInstance* instance_ = nullptr;
  std::vector<float> defaults_;
  std::vector<uint64_t> sequence_;
  std::vector<std::string> uris_;
  // The C callback can't carry a capture, so the host travels as the handle. The struct is a
  // member because a plug-in may keep the pointer after instantiation.
  LV2_URID_Map map_{this, [](LV2_URID_Map_Handle self, const char* uri) {
                      return static_cast<LilvHost*>(self)->map(uri);
                    }};
  uint32_t in_ = 0;
  uint32_t out_ = 0;
  uint32_t midi_ = 0;
};

TEST(Lv2Notes, LilvHostPlaysTheMelodyAsTheVstPlugin) {
  const std::vector<float> input = testutil::sungTone(kFrames);
  LilvHost host;
  ASSERT_TRUE(host.start(testutil::kNoteRate));
  const std::vector<float> output = host.process(input, 512, testutil::playedMelody());
  EXPECT_TRUE(output == renderVstNotes(input, testutil::kNoteRate, testutil::playedMelody()));
}

}  // namespace
}  // namespace lv2test
