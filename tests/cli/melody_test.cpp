// process --melody: a MIDI file's notes as the target, timed by its tempo
// map, and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "command_fixture.h"
#include "midi_bytes.h"

namespace cli_test {
namespace {

class MelodyTest : public CommandTest {};

constexpr int kPpqn = 480;

struct FixtureNote {
  double onBeat;
  double offBeat;
  int key;
};

struct TempoChange {
  double beat;
  int microsecondsPerQuarter;
};

// One track of notes on channel 1 after a tempo map.
void writeMidi(const std::string& path, const std::vector<TempoChange>& tempi,
               const std::vector<FixtureNote>& notes) {
  const auto ticks = [](double beat) { return static_cast<uint32_t>(std::lround(beat * kPpqn)); };
  std::vector<midi_bytes::TimedEvent> events;
  for (const TempoChange& tempo : tempi) {
    events.push_back({ticks(tempo.beat),
                      midi_bytes::tempoEvent(static_cast<uint32_t>(tempo.microsecondsPerQuarter))});
  }
  for (const FixtureNote& note : notes) {
    const auto key = static_cast<uint8_t>(note.key);
    events.push_back({ticks(note.onBeat), {0x90, key, 80}});
    events.push_back({ticks(note.offBeat), {0x80, key, 80}});
  }
  writeBytes(path, midi_bytes::singleTrackFile(kPpqn, events));
}

double hzOfKey(int key) {
  return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// Two beats at 120 per minute, then 60: the third and fourth notes start at 1 s
// and 2 s. The fourth begins while the third is still held and takes over.
TEST_F(MelodyTest, VoiceFollowsTheNotesAtTheirTempoMappedTimes) {
  writeMidi(path("tune.mid"), {{0.0, 500000}, {2.0, 1000000}},
            {{0.0, 0.8, 60}, {1.0, 1.8, 64}, {2.0, 3.5, 67}, {3.0, 3.8, 57}});
  const double voiceHz = 290.0;
  writeAudio(path("voice.wav"), voiceLike(44100, {{3.2, voiceHz}}));
  // Strength 0: between the notes the voice is left as sung.
  const RunResult run = runCommand({"process", path("voice.wav"), path("out.wav"), "-q", "--melody",
                                    path("tune.mid"), "-b", "128", "-s", "Correction strength=0"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio out = readAudio(path("out.wav"));
  struct Expected {
    double seconds;
    double hz;
  };
  // Mid-note, and in the rest after the last note, where the voice is as sung.
  for (const Expected e :
       {Expected{0.25, hzOfKey(60)}, Expected{0.7, hzOfKey(64)}, Expected{1.5, hzOfKey(67)},
        Expected{2.4, hzOfKey(57)}, Expected{3.05, voiceHz}}) {
    SCOPED_TRACE(e.seconds);
    const double hz = measuredHz(out, e.seconds);
    ASSERT_GT(hz, 0.0);
    EXPECT_LT(std::fabs(centsBetween(hz, e.hz)), 10.0) << hz << " Hz";
  }
}

// A file timed in SMPTE frames: 25 frames of 40 ticks a second, so a tick is
// a millisecond whatever the tempo says.
TEST_F(MelodyTest, SmpteTimedFileIsTimedInFrames) {
  std::vector<uint8_t> track;
  const auto event = [&](int delta, std::initializer_list<uint8_t> bytes) {
    // Deltas below 2^14 as a variable-length quantity.
    if (delta >= 128) track.push_back(static_cast<uint8_t>(0x80 | (delta >> 7)));
    track.push_back(static_cast<uint8_t>(delta & 0x7f));
    for (const uint8_t byte : bytes) track.push_back(byte);
  };
  event(0, {0xff, 0x51, 3, 0x0f, 0x42, 0x40});  // one beat a second, to be ignored
  event(0, {0x90, 60, 80});
  event(600, {0x80, 60, 0});
  event(200, {0x90, 64, 80});
  event(600, {0x80, 64, 0});
  event(0, {0xff, 0x2f, 0});
  std::vector<uint8_t> file = {
      'M', 'T',  'h', 'd', 0,   0,   0,   6, 0, 0, 0,
      1,   0xe7, 40,  'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track.size())};
  for (const uint8_t byte : track) file.push_back(byte);
  writeBytes(path("smpte.mid"), file);
  writeAudio(path("voice.wav"), voiceLike(44100, {{1.6, 290.0}}));
  const RunResult run = runCommand({"process", path("voice.wav"), path("out.wav"), "-q", "--melody",
                                    path("smpte.mid"), "-b", "128"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio out = readAudio(path("out.wav"));
  EXPECT_LT(std::fabs(centsBetween(measuredHz(out, 0.3), hzOfKey(60))), 10.0);
  EXPECT_LT(std::fabs(centsBetween(measuredHz(out, 1.1), hzOfKey(64))), 10.0);
}

// The notes reach the plug-in as events at their own samples, so how the
// command cuts the audio into blocks changes nothing.
TEST_F(MelodyTest, OutputIsTheSameForEveryBlockSize) {
  writeMidi(path("tune.mid"), {{0.0, 500000}}, {{0.0, 0.9, 60}, {0.7, 1.6, 64}, {1.9, 2.5, 62}});
  writeAudio(path("voice.wav"), voiceLike(44100, {{2.7, 290.0}}));
  // The samples: a float file's header holds the time it was written.
  std::vector<float> reference;
  for (const char* block : {"512", "1", "100", "4096"}) {
    SCOPED_TRACE(block);
    const RunResult run = runCommand({"process", path("voice.wav"), path("out.wav"), "-q",
                                      "--melody", path("tune.mid"), "-b", block});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<float> output = readAudio(path("out.wav")).samples;
    if (reference.empty()) reference = output;
    EXPECT_TRUE(output == reference);
  }
}

// The notes leave the parameters alone: between notes the settings given hold,
// here a full pull to G4.
TEST_F(MelodyTest, SettingsHoldBetweenTheNotes) {
  writeMidi(path("tune.mid"), {{0.0, 500000}}, {{0.0, 1.6, 60}});
  writeAudio(path("voice.wav"), voiceLike(44100, {{1.8, 290.0}}));
  const RunResult run =
      runCommand({"process", path("voice.wav"), path("out.wav"), "-q", "--melody", path("tune.mid"),
                  "-s", "Pull to fixed pitch=1", "-s", "Fixed pitch=-2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio out = readAudio(path("out.wav"));
  EXPECT_LT(std::fabs(centsBetween(measuredHz(out, 0.4), hzOfKey(60))), 10.0);
  EXPECT_LT(std::fabs(centsBetween(measuredHz(out, 1.4), hzOfKey(67))), 10.0);
}

// Each channel of a file has its own instance, and each is played the notes.
TEST_F(MelodyTest, EveryChannelFollowsTheNotes) {
  writeMidi(path("tune.mid"), {{0.0, 500000}}, {{0.0, 1.6, 60}});
  const Audio left = voiceLike(44100, {{1.8, 290.0}});
  const Audio right = voiceLike(44100, {{1.8, 350.0}});
  writeAudio(path("voice.wav"), stereoOf(left, right));
  const RunResult run = runCommand(
      {"process", path("voice.wav"), path("out.wav"), "-q", "--melody", path("tune.mid")});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio out = readAudio(path("out.wav"));
  ASSERT_EQ(out.channels, 2);
  for (int channel = 0; channel < 2; ++channel) {
    SCOPED_TRACE(channel);
    EXPECT_LT(std::fabs(centsBetween(measuredHz(channelOf(out, channel), 0.6), hzOfKey(60))), 10.0);
  }
}

// analyze hears the notes as the plug-in does: every hop inside a note
// targets it, and the hops outside the notes keep the voice's own note.
TEST_F(MelodyTest, AnalyzeTargetsEachNoteFromItsSample) {
  writeMidi(path("tune.mid"), {{0.0, 500000}}, {{0.4, 1.6, 60}, {1.6, 2.8, 64}});
  writeAudio(path("voice.wav"), voiceLike(44100, {{1.8, 290.0}}));
  const RunResult run = runCommand({"analyze", path("voice.wav"), "--csv", path("hops.csv"), "-q",
                                    "--melody", path("tune.mid")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> csv = readBytes(path("hops.csv"));
  std::istringstream lines(std::string(csv.begin(), csv.end()));
  std::string line;
  std::getline(lines, line);  // the header
  int inNotes = 0;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    ASSERT_GE(fields.size(), 8u) << line;
    const double seconds = std::stod(fields[0]);
    const char* expected = seconds > 0.2 && seconds < 0.8   ? "C4"
                           : seconds > 0.8 && seconds < 1.4 ? "E4"
                                                            : nullptr;
    if (expected == nullptr) continue;
    ++inNotes;
    EXPECT_EQ(fields[7], expected) << "at " << seconds << " s";
  }
  EXPECT_GE(inNotes, 90);
}

TEST_F(MelodyTest, BadMelodiesGiveTheirMessageAndStatusAndWriteNothing) {
  writeAudio(path("voice.wav"), voiceLike(44100, {{0.5, 290.0}}));
  writeMidi(path("tune.mid"), {{0.0, 500000}}, {{0.0, 0.5, 60}});
  writeMidi(path("low.mid"), {{0.0, 500000}}, {{0.0, 0.5, 60}, {1.0, 1.5, 20}});
  writeBytes(path("text.mid"), {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I', '\n'});
  // A header of format 5, and a good file cut off inside its track.
  writeBytes(path("format5.mid"), {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 5, 0, 1, 1, 0xe0});
  std::vector<uint8_t> truncated = readBytes(path("tune.mid"));
  truncated.resize(truncated.size() - 4);
  writeBytes(path("truncated.mid"), truncated);
  // Only a header, declaring two tracks; a tempo change one byte short.
  writeBytes(path("header.mid"), {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 1, 0xe0});
  writeBytes(path("tempo.mid"), midi_bytes::singleTrackFile(
                                    kPpqn, {{0, {0xff, 0x51, 2, 7, 0xa1}}, {0, {0x90, 60, 80}}}));
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    int status;
    const char* mentions;
  };
  const Case cases[] = {
      {"not MIDI", {"--melody", path("text.mid")}, 1, "not a MIDI file"},
      {"bad header", {"--melody", path("format5.mid")}, 1, "not a readable MIDI file"},
      {"truncated", {"--melody", path("truncated.mid")}, 1, "truncated"},
      {"tracks missing", {"--melody", path("header.mid")}, 1, "declares 2 tracks, it holds 0"},
      {"short tempo", {"--melody", path("tempo.mid")}, 1, "a tempo change of 2 bytes"},
      {"missing", {"--melody", path("none.mid")}, 1, "none.mid"},
      {"note out of reach", {"--melody", path("low.mid")}, 2, "note Ab0 at 0.500 s"},
      {"transposed out of reach",
       {"--melody", path("tune.mid"), "--melody-transpose", "46"},
       2,
       "after transposing"},
      {"no such track", {"--melody", path("tune.mid"), "--melody-track", "3"}, 2, "1 tracks"},
      {"silent channel", {"--melody", path("tune.mid"), "--melody-channel", "2"}, 2, "channel 2"},
      {"track without melody", {"--melody-track", "1"}, 2, "need --melody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"process", path("voice.wav"), path("out.wav")};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const RunResult run = runCommand(arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("tonequiver: ", 0), 0u) << run.err;
    // One line, and for a usage error the pointer to --help: nothing of what
    // the MIDI library says on its own.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.status == 2 ? 2 : 1) << run.err;
    const std::vector<std::string> names = folderContents();
    EXPECT_EQ(std::find(names.begin(), names.end(), "out.wav"), names.end());
  }
}

}  // namespace
}  // namespace cli_test
