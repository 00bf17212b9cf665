// The output keeps the input's sample format unless an option asks for
// another: float stays float (and keeps levels above full scale), 16-bit
// stays 16-bit, FLAC stays FLAC.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "command_fixture.h"

namespace cli_test {
namespace {

// Writes a sine tone in a chosen sample format, runs the command's process step on it, and reads
// the result back to check its format, channel count, peak level and the warning about levels
// above full scale. The helpers go straight to libsndfile, because the format code in a file's
// header is what the test compares. One table drives the test, and its cases run in order in the
// same folder, reusing file names.
class FormatsTest : public CommandTest {};

// Returns void because ASSERT_NE needs a plain return.
void writeAudioAs(const std::string& path, const Audio& audio, int format) {
  SF_INFO info{};
  info.samplerate = audio.rate;
  info.channels = audio.channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // Counts frames, not samples: a stereo frame takes two floats from the interleaved data.
  sf_writef_float(file, audio.samples.data(), audio.frames());
  sf_close(file);
}

// Gives 0 when the file can't be opened; this matches no expected format, so the comparison fails.
int formatOf(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return 0;
  sf_close(file);
  return info.format;
}

float peakOf(const Audio& audio) {
  float peak = 0.0f;
  for (const float s : audio.samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

TEST_F(FormatsTest, OutputKeepsTheInputsFormatUnlessAsked) {
  // Mix 0: the output is the input, delayed and compensated, so a level
  // above full scale shows whether it was kept.
  const Audio loud = sine(44100, 1, 8000, 220.0, 1.5);
  const Audio quiet = sine(44100, 2, 8000, 220.0, 0.5);
  struct Case {
    const char* what;
    // A reference, so the tones must outlive the table.
    const Audio& audio;
    const char* input;
    int inputFormat;
    const char* output;
    std::vector<std::string> options;
    int outputFormat;
    float peak;
    const char* warning;  // nullptr: none
  };
  // The output's name picks the container and the input its sample width: 24-bit FLAC into .wav
  // gives 24-bit WAV. FLAC holds no float, so float input becomes 24-bit there and a 1.5 peak
  // clips to 1.0.
  const Case cases[] = {
      {"float over full scale",
       loud,
       "in.wav",
       SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       "out.wav",
       {},
       SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       1.5f,
       "above full scale (kept in the file)"},
      {"16-bit",
       quiet,
       "in.wav",
       SF_FORMAT_WAV | SF_FORMAT_PCM_16,
       "out.wav",
       {},
       SF_FORMAT_WAV | SF_FORMAT_PCM_16,
       0.5f,
       nullptr},
      {"FLAC",
       quiet,
       "in.flac",
       SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
       "out.flac",
       {},
       SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
       0.5f,
       nullptr},
      {"FLAC to WAV",
       quiet,
       "in.flac",
       SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
       "out.wav",
       {},
       SF_FORMAT_WAV | SF_FORMAT_PCM_24,
       0.5f,
       nullptr},
      {"float into FLAC",
       loud,
       "in.wav",
       SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       "out.flac",
       {},
       SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
       1.0f,
       "above full scale (clipped in the 24-bit file; --float with a .wav, .caf or .w64 name "
       "keeps it)"},
      {"--bits",
       quiet,
       "in.wav",
       SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       "out.aiff",
       {"--bits", "16"},
       SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
       0.5f,
       nullptr},
      {"--float",
       quiet,
       "in.wav",
       SF_FORMAT_WAV | SF_FORMAT_PCM_16,
       "out.wav",
       {"--float"},
       SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       0.5f,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases that share a name overwrite it. Successive out.wav cases expect different formats, so
    // a leftover output would not pass.
    writeAudioAs(path(c.input), c.audio, c.inputFormat);
    std::vector<std::string> arguments = {"process", path(c.input), path(c.output), "-s", "Mix=0"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult run = runCommand(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(formatOf(path(c.output)), c.outputFormat);
    const Audio out = readAudio(path(c.output));
    EXPECT_EQ(out.channels, c.audio.channels);
    // A 16-bit step is about 0.00003, so rounding fits the tolerance while clipping 1.5 to 1.0
    // does not.
    EXPECT_NEAR(peakOf(out), c.peak, 1e-3);
    if (c.warning == nullptr) {
      // Looks for the shared phrase only, so either wording of the warning fails.
      EXPECT_EQ(run.err.find("above full scale"), std::string::npos) << run.err;
    } else {
      EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    }
  }
}

}  // namespace
}  // namespace cli_test
