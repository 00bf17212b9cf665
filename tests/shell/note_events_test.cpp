// Played notes through the built plug-in: MIDI events sent as a host sends
// them, before the block they belong to, each at its sample of that block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "loaded_plugin.h"
#include "played_notes.h"

namespace shelltest {
namespace {

using testutil::TimedMidi;

constexpr int32_t kLatency = 2047;
constexpr std::size_t kFrames = 2 * 44100 + 44100 / 2;

// The plug-in's output for the sung tone, in blocks of `block`, with the
// events sent before the block each falls in. A suspend and resume goes
// before the block starting at each of `suspends`.
std::vector<float> render(int32_t block, const std::vector<TimedMidi>& events,
                          const std::vector<int64_t>& suspends = {}, std::size_t frames = kFrames) {
  auto plugin = loadTonequiver();
  if (!plugin) return {};
  plugin->open();
  plugin->setSampleRate(testutil::kNoteRate);
  plugin->setBlockSize(block);
  plugin->resume();
  const std::vector<float> input = testutil::sungTone(frames);
  std::vector<float> output(frames, 0.0f), right(static_cast<std::size_t>(block));
  std::vector<float> silent(static_cast<std::size_t>(block), 0.0f);
  std::vector<vsthost::MidiMessage> messages;
  std::size_t next = 0;
  for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(block)) {
    const auto n = static_cast<int32_t>(std::min<std::size_t>(block, frames - start));
    if (std::find(suspends.begin(), suspends.end(), static_cast<int64_t>(start)) !=
        suspends.end()) {
      plugin->suspend();
      plugin->resume();
    }
    messages.clear();
    for (; next < events.size() && events[next].frame < static_cast<int64_t>(start) + n; ++next) {
      vsthost::MidiMessage message;
      message.deltaFrames = static_cast<int32_t>(events[next].frame - static_cast<int64_t>(start));
      std::memcpy(message.bytes, events[next].bytes, 3);
      messages.push_back(message);
    }
    if (!messages.empty()) plugin->sendMidi(messages);
    float* ins[] = {const_cast<float*>(input.data() + start), silent.data()};
    float* outs[] = {output.data() + start, right.data()};
    plugin->processReplacing(ins, outs, n);
  }
  return output;
}

int64_t outputFrame(double inputSeconds) {
  return static_cast<int64_t>(inputSeconds * testutil::kNoteRate) + kLatency;
}

TEST(NoteEvents, OutputFollowsEachNoteWithinFiveCents) {
  const std::vector<float> output = render(512, testutil::playedMelody());
  for (const testutil::HeldPitch& held : testutil::playedMelodyPitches()) {
    const double hz = testutil::readPitchHz(output, outputFrame(held.seconds));
    EXPECT_LT(std::fabs(testutil::centsOff(hz, held.hz)), 5.0)
        << "at " << held.seconds << " s: " << hz << " Hz, not " << held.hz << " Hz";
  }
}

TEST(NoteEvents, BlockSizesGiveTheSameOutput) {
  const std::vector<float> reference = render(512, testutil::playedMelody());
  ASSERT_FALSE(reference.empty());
  for (int32_t block : {1, 64, 4096}) {
    const std::vector<float> output = render(block, testutil::playedMelody());
    ASSERT_EQ(output.size(), reference.size());
    const auto differs = std::mismatch(output.begin(), output.end(), reference.begin());
    EXPECT_EQ(differs.first, output.end())
        << "blocks of " << block << " differ from blocks of 512 at sample "
        << (differs.first - output.begin());
  }
}

// The note acts at its own sample, not at the start of the block it came in.
TEST(NoteEvents, ChangeBeginsAtTheEventsSample) {
  const int64_t at = 13231;  // 431 samples into its block of 512
  const std::vector<float> plain = render(512, {}, {}, 44100);
  const std::vector<float> played = render(512, {{at, {0x90, 60, 100}}}, {}, 44100);
  const auto differs = std::mismatch(played.begin(), played.end(), plain.begin());
  ASSERT_NE(differs.first, played.end()) << "the note changed nothing";
  const int64_t first = differs.first - played.begin();
  EXPECT_GE(first, at);
  EXPECT_LT(first, at + 2048);
  // One sample later, the first change comes later too.
  const std::vector<float> later = render(512, {{at + 1, {0x90, 60, 100}}}, {}, 44100);
  EXPECT_GT(std::mismatch(later.begin(), later.end(), plain.begin()).first - later.begin(), first);
}

// Whatever ends the notes, the voice is then back to the host's settings, as
// after the note's own note-off at that sample.
TEST(NoteEvents, AllNotesOffAndSuspendEndEveryNote) {
  const int64_t end = 30720;  // a block start, so that a suspend can go there
  const std::vector<TimedMidi> notes = {{13231, {0x90, 60, 100}}, {22051, {0x93, 67, 100}}};
  std::vector<TimedMidi> released = notes;
  released.push_back({end, {0x83, 67, 0}});
  released.push_back({end, {0x80, 60, 0}});
  const std::vector<float> expected = render(512, released);

  const struct {
    const char* what;
    std::vector<TimedMidi> extra;
    std::vector<int64_t> suspends;
  } cases[] = {
      {"all notes off", {{end, {0xB5, 123, 0}}}, {}},
      {"all sound off", {{end, {0xB0, 120, 0}}}, {}},
      {"suspend", {}, {end}},
  };
  for (const auto& c : cases) {
    std::vector<TimedMidi> events = notes;
    events.insert(events.end(), c.extra.begin(), c.extra.end());
    EXPECT_TRUE(render(512, events, c.suspends) == expected) << c.what;
  }
}

// A block holds up to 1024 note events; further ones of the same block are
// dropped, the earlier ones stand, and the next block takes events again.
TEST(NoteEvents, EventsBeyondTheStoreAreDroppedForThatBlock) {
  const int64_t block = 4096;
  std::vector<TimedMidi> flood = {{block + 10, {0x90, 60, 100}}};
  for (int i = 1; i < 1024; ++i) flood.push_back({block + 20, {0xE0, 0x00, 0x40}});
  flood.push_back({block + 30, {0x80, 60, 0}});  // the 1025th: dropped
  flood.push_back({3 * block + 5, {0x80, 60, 0}});

  const std::vector<float> expected =
      render(4096, {{block + 10, {0x90, 60, 100}}, {3 * block + 5, {0x80, 60, 0}}});
  EXPECT_TRUE(render(4096, flood) == expected);
}

TEST(NoteEvents, MessagesThatAreNoNotesChangeNothing) {
  const std::vector<TimedMidi> others = {{1000, {0xB0, 7, 100}},       // volume
                                         {2000, {0xC0, 5, 0}},         // program change
                                         {3000, {0xA0, 60, 50}},       // key pressure
                                         {4000, {0xE0, 0x00, 0x60}}};  // bend, no note held
  EXPECT_TRUE(render(512, others, {}, 44100) == render(512, {}, {}, 44100));
}

TEST(NoteEvents, NotesLeaveTheHostsParametersAlone) {
  auto plugin = loadTonequiver();
  ASSERT_NE(plugin, nullptr);
  plugin->open();
  plugin->resume();
  std::vector<float> before;
  for (int32_t i = 0; i < plugin->numParams(); ++i) before.push_back(plugin->parameter(i));
  const std::vector<float> input = testutil::sungTone(4096);
  std::vector<float> left(4096), right(4096), silent(4096, 0.0f);
  float* ins[] = {const_cast<float*>(input.data()), silent.data()};
  float* outs[] = {left.data(), right.data()};
  plugin->sendMidi({{100, {0x90, 72, 100}}, {3000, {0xE0, 0x7F, 0x7F}}});
  plugin->processReplacing(ins, outs, 4096);
  for (int32_t i = 0; i < plugin->numParams(); ++i) EXPECT_EQ(plugin->parameter(i), before[i]);
  EXPECT_TRUE(plugin->log().automated.empty());
}

}  // namespace
}  // namespace shelltest
