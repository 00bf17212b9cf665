// What the host answers, what it logs, and the wrappers' data paths, checked
// through the probe plug-in.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include "probe_fixture.h"

namespace {

intptr_t ask(vsthost::Plugin& plugin, int32_t opcode, int32_t index = 0, intptr_t value = 0,
             void* ptr = nullptr, float opt = 0.0f) {
  return vsthost::Plugin::hostCallback(plugin.effect(), opcode, index, value, ptr, opt);
}

class HostCallbackTest : public ProbeTest {
 protected:
  void SetUp() override {
    ProbeTest::SetUp();
    if (HasFatalFailure()) return;
    plugin_->open();
    plugin_->setSampleRate(48000.0);
    plugin_->setBlockSize(kFrames);
    plugin_->resume();
  }

  // Two channels of input and output, `kFrames` each.
  struct Buffers {
    std::array<std::vector<float>, 2> in{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::array<std::vector<float>, 2> out{std::vector<float>(kFrames, -9.0f),
                                          std::vector<float>(kFrames, -9.0f)};
    std::array<float*, 2> inPointers{in[0].data(), in[1].data()};
    std::array<float*, 2> outPointers{out[0].data(), out[1].data()};
  };

  static constexpr int32_t kFrames = 256;
};

TEST_F(HostCallbackTest, PlainAnswers) {
  struct Case {
    int32_t opcode;
    intptr_t expected;
  };
  const Case cases[] = {
      {vst2::audioMasterVersion, 2400},
      {vst2::audioMasterCurrentId, kProbeUniqueId},
      {vst2::audioMasterGetVendorVersion, 4321},
      {vst2::audioMasterGetSampleRate, 48000},
      {vst2::audioMasterGetBlockSize, kFrames},
      {vst2::audioMasterGetCurrentProcessLevel, vst2::kVstProcessLevelUser},
      {vst2::audioMasterIdle, 0},
      {vst2::audioMasterUpdateDisplay, 1},
      {vst2::audioMasterBeginEdit, 1},
      {vst2::audioMasterEndEdit, 1},
      {vst2::audioMasterIOChanged, 1},
      {vst2::audioMasterSizeWindow, 0},
      {vst2::audioMasterWantMidi, 0},
      {vst2::audioMasterGetAutomationState, 0},
      {vst2::audioMasterGetDirectory, 0},
      {vst2::audioMasterGetVendorString, 0},  // without a buffer
      {vst2::audioMasterCanDo, 0},            // without a text
      {vst2::audioMasterProcessEvents, 0},    // without a list
      {9999, 0},
  };
  const size_t before = plugin_->log().requests.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opcode);
    EXPECT_EQ(ask(*plugin_, c.opcode), c.expected);
  }
  // Every request is logged, in order.
  const std::vector<int32_t> requests = plugin_->log().requests;
  ASSERT_EQ(requests.size(), before + std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(requests[before + i], cases[i].opcode);
}

TEST_F(HostCallbackTest, CapabilitiesOfAnOfflineHost) {
  const std::pair<const char*, intptr_t> cases[] = {
      {"sendVstTimeInfo", 1},     {"receiveVstEvents", 1},
      {"receiveVstMidiEvent", 1}, {"sendVstEvents", 0},
      {"sendVstMidiEvent", 0},    {"sizeWindow", 0},
      {"sendVstTimeInfoX", 0},    {"", 0},
  };
  for (const auto& [capability, expected] : cases) {
    std::vector<char> text(capability, capability + std::strlen(capability) + 1);
    EXPECT_EQ(ask(*plugin_, vst2::audioMasterCanDo, 0, 0, text.data()), expected) << capability;
  }
}

// A host that keeps no log, as the command runs plug-ins: the answers are
// those of a logging host, and nothing accumulates however long it runs.
TEST(HostLogging, WithoutTheLogAnswersAreAlikeAndNothingIsKept) {
  std::string error;
  auto plugin = vsthost::Plugin::load(HOST_TEST_PROBE_PLUGIN, error);
  ASSERT_NE(plugin, nullptr) << error;
  plugin->open();
  plugin->setParameter(1, 0.625f);
  EXPECT_EQ(plugin->parameter(1), 0.625f);
  EXPECT_EQ(ask(*plugin, vst2::audioMasterVersion), 2400);
  EXPECT_EQ(ask(*plugin, vst2::audioMasterAutomate, 1, 0, nullptr, 0.5f), 0);
  vst2::VstMidiEvent note{};
  note.type = vst2::kVstMidiType;
  note.byteSize = sizeof note;
  struct {
    int32_t numEvents;
    intptr_t reserved;
    vst2::VstEvent* events[1];
  } list{1, 0, {reinterpret_cast<vst2::VstEvent*>(&note)}};
  EXPECT_EQ(ask(*plugin, vst2::audioMasterProcessEvents, 0, 0, &list), 1);

  const vsthost::HostLog log = plugin->log();
  EXPECT_TRUE(log.requests.empty());
  EXPECT_TRUE(log.automated.empty());
  EXPECT_TRUE(log.events.empty());
}

TEST(HostIdentity, StringsFitTheInterfaceBuffer) {
  vsthost::HostIdentity longNames{std::string(100, 'v'), "Short", 1};
  std::string error;
  auto plugin = vsthost::Plugin::load(HOST_TEST_PROBE_PLUGIN, error, longNames);
  ASSERT_NE(plugin, nullptr) << error;

  // The interface's vendor buffer is 64 bytes; nothing past it is touched.
  std::array<char, 80> buffer;
  buffer.fill('#');
  EXPECT_EQ(ask(*plugin, vst2::audioMasterGetVendorString, 0, 0, buffer.data()), 1);
  EXPECT_EQ(std::string(buffer.data()), std::string(63, 'v'));
  for (size_t i = 64; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#');

  buffer.fill('#');
  EXPECT_EQ(ask(*plugin, vst2::audioMasterGetProductString, 0, 0, buffer.data()), 1);
  EXPECT_STREQ(buffer.data(), "Short");
}

TEST_F(HostCallbackTest, ProcessingPathsAndTransportTime) {
  Buffers b;
  for (int32_t i = 0; i < kFrames; ++i) {
    b.in[0][static_cast<size_t>(i)] = static_cast<float>(i);
    b.in[1][static_cast<size_t>(i)] = static_cast<float>(-i);
  }
  ASSERT_TRUE(plugin_->processReplacing(b.inPointers.data(), b.outPointers.data(), kFrames));
  for (size_t c = 0; c < 2; ++c) {
    for (size_t i = 0; i < kFrames; ++i) EXPECT_EQ(b.out[c][i], b.in[c][i] + 1.0f);
  }
  EXPECT_EQ(journal_->samplePosAtLastBlock, 0.0);
  EXPECT_EQ(journal_->levelInProcess, vst2::kVstProcessLevelRealtime);

  // The probe has no accumulating callback: nothing is called, nothing written.
  Buffers untouched;
  EXPECT_FALSE(plugin_->processAccumulating(untouched.inPointers.data(),
                                            untouched.outPointers.data(), kFrames));
  EXPECT_EQ(untouched.out[0][0], -9.0f);

  std::array<std::vector<double>, 2> in{std::vector<double>(kFrames, 0.25),
                                        std::vector<double>(kFrames, 0.5)};
  std::array<std::vector<double>, 2> out{std::vector<double>(kFrames),
                                         std::vector<double>(kFrames)};
  std::array<double*, 2> inPointers{in[0].data(), in[1].data()};
  std::array<double*, 2> outPointers{out[0].data(), out[1].data()};
  ASSERT_TRUE(plugin_->processDouble(inPointers.data(), outPointers.data(), kFrames));
  EXPECT_EQ(out[0][kFrames - 1], 2.25);
  EXPECT_EQ(out[1][0], 2.5);

  ASSERT_TRUE(plugin_->processReplacing(b.inPointers.data(), b.outPointers.data(), kFrames));
  EXPECT_EQ(journal_->samplePosAtLastBlock, 2.0 * kFrames);

  // Three blocks have passed; the transport stands at their end.
  const auto* time =
      reinterpret_cast<const vst2::VstTimeInfo*>(ask(*plugin_, vst2::audioMasterGetTime));
  ASSERT_NE(time, nullptr);
  const double position = 3.0 * kFrames;
  EXPECT_EQ(time->samplePos, position);
  EXPECT_EQ(time->sampleRate, 48000.0);
  EXPECT_EQ(time->tempo, 120.0);
  EXPECT_EQ(time->ppqPos, position / 48000.0 * 2.0);
  EXPECT_EQ(time->barStartPos, 0.0);
  EXPECT_EQ(time->timeSigNumerator, 4);
  EXPECT_EQ(time->timeSigDenominator, 4);
  EXPECT_EQ(time->flags, vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTimeSigValid);
}

TEST_F(HostCallbackTest, TextsParametersProgramsAndChunks) {
  EXPECT_EQ(plugin_->paramName(0), kProbeLongName);
  EXPECT_EQ(plugin_->paramName(1), "Second");
  EXPECT_EQ(plugin_->paramDisplay(0), "display");
  EXPECT_EQ(plugin_->paramLabel(0), "");
  EXPECT_EQ(plugin_->effectName(), "Probe");
  EXPECT_EQ(plugin_->canDo("receiveVstTimeInfo"), 1);
  EXPECT_EQ(plugin_->canDo("receiveVstEvents"), 0);

  plugin_->setParameter(1, 0.625f);
  EXPECT_EQ(plugin_->parameter(1), 0.625f);
  EXPECT_EQ(plugin_->parameter(0), 0.0f);
  const vsthost::HostLog log = plugin_->log();
  ASSERT_EQ(log.automated.size(), 1u);
  EXPECT_EQ(log.automated[0], std::make_pair(1, 0.625f));

  plugin_->setProgramName("Lead vocal");
  EXPECT_EQ(plugin_->programName(), "Lead vocal");

  const std::vector<uint8_t> state = {9, 8, 7, 0, 6};
  EXPECT_EQ(plugin_->setChunk(state, true), 1);
  EXPECT_EQ(journal_->lastChunkIndex, 1);
  EXPECT_EQ(plugin_->chunk(false), state);
  EXPECT_EQ(journal_->lastChunkIndex, 0);
}

// Each event lives in a buffer of exactly its own size, so reading past a
// record shows up under the address sanitizer.
TEST_F(HostCallbackTest, EventsAreLoggedAsTheirWholeRecords) {
  struct Case {
    int32_t type;
    int32_t byteSize;
    size_t recordBytes;
  };
  constexpr size_t count = 5;
  const Case cases[count] = {
      // MIDI records are fixed; plug-ins commonly put the whole size in byteSize.
      {vst2::kVstMidiType, static_cast<int32_t>(sizeof(vst2::VstMidiEvent)), 32},
      {vst2::kVstMidiType, 24, 32},
      // Other records: byteSize counts what follows type and byteSize.
      {vst2::kVstSysExType, 40, 48},
      {99, 24, 32},
      {99, -5, 16},  // a nonsensical size: only the common header is taken
  };
  std::vector<std::vector<uint8_t>> records;
  for (const Case& c : cases) {
    std::vector<uint8_t> record(c.recordBytes);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7 + 1);
    std::memcpy(record.data(), &c.type, sizeof c.type);
    std::memcpy(record.data() + 4, &c.byteSize, sizeof c.byteSize);
    records.push_back(std::move(record));
  }
  // A list with as many slots as events, laid out as the interface's list.
  struct {
    int32_t numEvents;
    intptr_t reserved;
    vst2::VstEvent* events[count];
  } list{static_cast<int32_t>(count), 0, {}};
  for (size_t i = 0; i < records.size(); ++i) {
    list.events[i] = reinterpret_cast<vst2::VstEvent*>(records[i].data());
  }

  EXPECT_EQ(ask(*plugin_, vst2::audioMasterProcessEvents, 0, 0, &list), 1);
  EXPECT_EQ(plugin_->log().events, records);
}

// setParameter from a control thread while the audio thread processes and
// reads the log: every automation request is logged, in the control thread's
// order.
TEST_F(HostCallbackTest, LogIsSafeAcrossThreads) {
  constexpr int changes = 400;
  std::thread control([this] {
    for (int i = 0; i < changes; ++i) {
      plugin_->setParameter(i % kProbeParams, static_cast<float>(i) / changes);
    }
  });
  Buffers b;
  size_t seen = 0;
  for (int block = 0; block < 100; ++block) {
    plugin_->processReplacing(b.inPointers.data(), b.outPointers.data(), kFrames);
    // Reading the log meanwhile is safe too, and it only ever grows.
    const size_t now = plugin_->log().automated.size();
    EXPECT_GE(now, seen);
    seen = now;
  }
  control.join();

  const vsthost::HostLog log = plugin_->log();
  ASSERT_EQ(log.automated.size(), static_cast<size_t>(changes));
  for (int i = 0; i < changes; ++i) {
    EXPECT_EQ(log.automated[static_cast<size_t>(i)],
              std::make_pair(i % kProbeParams, static_cast<float>(i) / changes));
  }
  EXPECT_EQ(journal_->samplePosAtLastBlock, 99.0 * kFrames);
}

}  // namespace
