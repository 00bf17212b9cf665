// Running the built tonequiver command from a test, in a fresh folder of its
// own, with small audio files written and read through libsndfile.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_program.h"

namespace cli_test {

using testutil::RunResult;

struct Audio {
  int rate = 44100;
  int channels = 1;
  std::vector<float> samples;  // interleaved
  int64_t frames() const { return static_cast<int64_t>(samples.size()) / channels; }
};

// Runs the command with `arguments` (no shell involved); `fileSizeLimit`
// bytes, when non-zero, limits the size of files it may write, the way a full
// disk stops a write.
RunResult runCommand(const std::vector<std::string>& arguments, long fileSizeLimit = 0);

// Starts the command with `arguments` without waiting; see testutil::startProgram.
int startCommand(const std::vector<std::string>& arguments);

// How a shell may start the command: with signals ignored (nohup ignores the
// hangup, a background job of a script the interrupt and quit), under a
// file-size limit as `ulimit -f` sets one (its signal left at the default).
struct ShellStart {
  std::vector<int> ignoredSignals;
  long fileSizeLimit = 0;  // bytes; 0: none
  std::string errorPath;   // where standard error goes; empty: nowhere
};
int startCommand(const std::vector<std::string>& arguments, const ShellStart& start);

// How a command startCommand started ended: by a signal, or with a status.
struct Ending {
  int signal = 0;  // 0 when it exited by itself
  int status = -1;
};
Ending waitForCommand(int processId);

void writeAudio(const std::string& path, const Audio& audio);  // 32-bit float WAV
Audio readAudio(const std::string& path);

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  // The names in the folder, for checking that nothing half-written is left.
  std::vector<std::string> folderContents() const;

 private:
  std::string folder_;
};

// A mono file of `frames` samples, zero but for `value` at `where`.
Audio impulse(int rate, int64_t frames, int64_t where, float value = 0.5f);
Audio sine(int rate, int channels, int64_t frames, double hz, double amplitude);

// A steady voice-like tone (eight harmonics falling off as 1/k) through
// stretches of given pitch; 0 Hz is a rest. Each stretch fades in and out over
// 10 ms so that its edges do not click.
struct ToneStretch {
  double seconds;
  double hz;
};
Audio voiceLike(int rate, const std::vector<ToneStretch>& stretches, double amplitude = 0.3);

// aubio's yin reading of mono `audio` around `seconds`: the median of the
// confident readings over a tenth of a second; 0 when there are none.
double measuredHz(const Audio& audio, double seconds);
double centsBetween(double hz, double referenceHz);

// One channel of `audio` as a mono file's samples.
Audio channelOf(const Audio& audio, int channel);
// Two mono signals of one length as the channels of one stereo file.
Audio stereoOf(const Audio& left, const Audio& right);

// Expects a PNG of the given size: the signature, the IHDR chunk and its end.
void expectPng(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height);

}  // namespace cli_test
