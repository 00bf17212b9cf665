// What the plug-in says to its host: events sent straight back, and the one
// identification exchange at open.
#include <algorithm>
#include <cstring>

#include "loaded_plugin.h"

namespace shelltest {
namespace {

// Laid out like vst2::VstEvents, with room for more than two events.
struct EventList {
  // At most 200 pointers fit, and numEvents must be set by hand to the number filled in. The list
  // only points to records, so those must outlive the dispatch call.
  int32_t numEvents = 0;
  intptr_t reserved = 0;
  vst2::VstEvent* events[200] = {};
};

// Gives fields that the echo is expected to drop nonzero values, among them flags, noteLength,
// detune and the fourth data byte 0x55, so that a plug-in returning the whole record would be
// caught.
vst2::VstMidiEvent midiEvent(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
  vst2::VstMidiEvent m{};
  m.type = vst2::kVstMidiType;
  m.byteSize = sizeof(vst2::VstMidiEvent);
  m.deltaFrames = offset;
  m.flags = 1;
  m.noteLength = 480;
  m.noteOffset = 3;
  m.midiData[0] = static_cast<char>(status);
  m.midiData[1] = static_cast<char>(data1);
  m.midiData[2] = static_cast<char>(data2);
  m.midiData[3] = 0x55;
  m.detune = 12;
  m.noteOffVelocity = 64;
  return m;
}

// Lets records be compared byte for byte instead of field by field, so a stray value in a field no
// test names still fails.
template <typename Record>
std::vector<uint8_t> bytesOf(const Record& record) {
  const auto* first = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(first, first + sizeof record);
}

using Events = OpenedPlugin;

TEST_F(Events, EchoedBackToTheHost) {
  vst2::VstMidiEvent noteOn = midiEvent(17, 0x90, 0x40, 0x7f);
  vst2::VstEvent other{};
  other.type = vst2::kVstSysExType + 10;  // a kind the plug-in does not know
  other.byteSize = sizeof(vst2::VstEvent) - 8;
  other.deltaFrames = 5;
  // The largest value is 15 * 7 = 105, which fits a signed char.
  for (int i = 0; i < 16; ++i) other.data[i] = static_cast<char>(i * 7);

  EventList list;
  list.numEvents = 2;
  list.events[0] = reinterpret_cast<vst2::VstEvent*>(&noteOn);
  list.events[1] = &other;
  EXPECT_EQ(plugin->dispatch(vst2::effProcessEvents, 0, 0, &list), 1);

  // A MIDI event comes back rebuilt: only type, size, offset and three data bytes survive, and the
  // other fields are 0. The unknown kind is expected back unaltered.
  vst2::VstMidiEvent echoed{};
  echoed.type = vst2::kVstMidiType;
  echoed.byteSize = sizeof(vst2::VstMidiEvent);
  echoed.deltaFrames = 17;
  std::memcpy(echoed.midiData, "\x90\x40\x7f", 3);

  const vsthost::HostLog log = plugin->log();
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events[0], bytesOf(echoed));
  EXPECT_EQ(log.events[1], bytesOf(other));
}

TEST_F(Events, LongListsAreEchoedCompleteAndInOrder) {
  std::vector<vst2::VstMidiEvent> midi;
  // The offset i is unique to each event and so proves the order; data1 repeats, as event 130
  // carries 130 % 128 = 2.
  for (int i = 0; i < 150; ++i) {
    midi.push_back(midiEvent(i, 0xb0, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(i / 2)));
  }
  EventList list;
  list.numEvents = static_cast<int32_t>(midi.size());
  // Pointers are taken once midi is full; taken while push_back still ran, they could dangle after
  // a reallocation.
  for (std::size_t i = 0; i < midi.size(); ++i) {
    list.events[i] = reinterpret_cast<vst2::VstEvent*>(&midi[i]);
  }
  EXPECT_EQ(plugin->dispatch(vst2::effProcessEvents, 0, 0, &list), 1);

  const vsthost::HostLog log = plugin->log();
  ASSERT_EQ(log.events.size(), midi.size());
  for (std::size_t i = 0; i < midi.size(); ++i) {
    vst2::VstMidiEvent echoed{};
    std::memcpy(&echoed, log.events[i].data(), sizeof echoed);
    EXPECT_EQ(echoed.deltaFrames, static_cast<int32_t>(i));
    EXPECT_EQ(echoed.midiData[1], static_cast<char>(i % 128));
    EXPECT_EQ(echoed.midiData[3], 0);
  }
}

TEST_F(Events, WithoutAListNothingIsSent) {
  EXPECT_EQ(plugin->dispatch(vst2::effProcessEvents, 0, 0, nullptr), 0);
  EventList empty;
  EXPECT_EQ(plugin->dispatch(vst2::effProcessEvents, 0, 0, &empty), 1);
  const vsthost::HostLog log = plugin->log();
  EXPECT_TRUE(log.events.empty());
  // An empty list would leave log.events empty even if it were sent, so the requests themselves
  // are counted too.
  EXPECT_EQ(std::count(log.requests.begin(), log.requests.end(), vst2::audioMasterProcessEvents),
            0);
}

// Keeps order and repeats, so comparing the result shows both the sequence and a question asked
// twice.
std::vector<int32_t> identificationRequests(const vsthost::HostLog& log) {
  std::vector<int32_t> asked;
  for (int32_t opcode : log.requests) {
    if (opcode == vst2::audioMasterGetProductString ||
        opcode == vst2::audioMasterGetVendorVersion) {
      asked.push_back(opcode);
    }
  }
  return asked;
}

TEST(HostIdentification, AsksProductThenVersionOncePerInstance) {
  auto plugin = loadTonequiver();
  ASSERT_NE(plugin, nullptr);
  EXPECT_TRUE(identificationRequests(plugin->log()).empty());
  plugin->open();
  // The second open must add nothing to the list.
  plugin->open();
  EXPECT_EQ(
      identificationRequests(plugin->log()),
      (std::vector<int32_t>{vst2::audioMasterGetProductString, vst2::audioMasterGetVendorVersion}));
}

TEST(HostIdentification, NoVersionRequestWithoutAProductText) {
  vsthost::HostIdentity anonymous;
  anonymous.product = "";
  auto plugin = loadTonequiver(anonymous);
  ASSERT_NE(plugin, nullptr);
  plugin->open();
  EXPECT_EQ(identificationRequests(plugin->log()),
            (std::vector<int32_t>{vst2::audioMasterGetProductString}));
}

}  // namespace
}  // namespace shelltest
