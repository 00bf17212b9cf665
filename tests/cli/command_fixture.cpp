/*
 * Runs the built command as a child process and supplies the audio that tests feed it and the
 * measurements they make on its results. Both ways of starting it build their arguments in
 * commandLine, which also prepares the environment the child inherits. A test typically writes a
 * synthesised signal into the fixture's temporary folder, runs the command on it, then reads the
 * output back and measures its pitch. A command started without waiting is to be collected with
 * waitForCommand, which reaps it. Samples are interleaved throughout, and failures in the file
 * helpers are reported as test failures.
 */
#include "command_fixture.h"

#include <aubio/aubio.h>
#include <dirent.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace cli_test {

namespace {

std::vector<std::string> commandLine(const std::vector<std::string>& arguments) {
  // Under LeakSanitizer, known losses of the libraries the command uses are
  // not the command's.
  static const bool leakOptionsSet = [] {
    // Options already in the environment are kept, appended after the fixture's own. The static
    // initialiser runs once, so repeated commands don't keep lengthening the variable.
    std::string options = "print_suppressions=0:suppressions=" LSAN_SUPPRESSIONS;
    if (const char* given = std::getenv("LSAN_OPTIONS")) options += std::string(":") + given;
    return setenv("LSAN_OPTIONS", options.c_str(), 1) == 0;
  }();
  (void)leakOptionsSet;
  std::vector<std::string> command = {TONEQUIVER_COMMAND};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace

RunResult runCommand(const std::vector<std::string>& arguments, long fileSizeLimit) {
  return testutil::runProgram(commandLine(arguments), fileSizeLimit);
}

int startCommand(const std::vector<std::string>& arguments) {
  return testutil::startProgram(commandLine(arguments));
}

int startCommand(const std::vector<std::string>& arguments, const ShellStart& start) {
  // argv points into these strings, so they have to stay alive and unresized until execv. Building
  // them before the fork leaves the child little to do.
  std::vector<std::string> line = commandLine(arguments);
  std::vector<char*> argv;
  for (std::string& argument : line) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string errorPath = start.errorPath.empty() ? "/dev/null" : start.errorPath;
  const pid_t child = fork();
  // The parent leaves here with the child's id, or with -1 if the fork failed. Everything below
  // runs in the child only.
  if (child != 0) return child;
  const int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(error, STDOUT_FILENO);
  dup2(error, STDERR_FILENO);
  // An ignored signal stays ignored across execv, whereas a handler would be reset, so this
  // reaches the command.
  for (const int signalNumber : start.ignoredSignals) signal(signalNumber, SIG_IGN);
  // Comes after the loop so that the default holds even if the test process, or the list above,
  // ignores this signal.
  signal(SIGXFSZ, SIG_DFL);
  if (start.fileSizeLimit > 0) {
    // Soft and hard limits are equal, so the command can't raise its own limit again.
    const rlimit limit{static_cast<rlim_t>(start.fileSizeLimit),
                       static_cast<rlim_t>(start.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  const rlimit noCore{0, 0};  // a quit signal dumps no core into the test's folder
  setrlimit(RLIMIT_CORE, &noCore);
  execv(argv[0], argv.data());
  // Reached only if execv fails. _exit skips the exit handlers and buffered output copied from the
  // test process; 127 is the shell's status for a command not found.
  _exit(127);
}

Ending waitForCommand(int processId) {
  int status = 0;
  Ending ending;
  // If waiting fails, the ending keeps signal 0 and status -1, which matches neither a normal exit
  // nor a death by signal.
  if (waitpid(processId, &status, 0) != processId) return ending;
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  return ending;
}

void writeAudio(const std::string& path, const Audio& audio) {
  SF_INFO info{};
  info.samplerate = audio.rate;
  info.channels = audio.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(sf_writef_float(file, audio.samples.data(), audio.frames()), audio.frames());
  sf_close(file);
}

Audio readAudio(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  Audio audio;
  if (file == nullptr) {
    // ASSERT_NE can't be used in a function that returns a value, so the failure is recorded and
    // an empty Audio returned.
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return audio;
  }
  audio.rate = info.samplerate;
  audio.channels = info.channels;
  audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
  EXPECT_EQ(sf_readf_float(file, audio.samples.data(), info.frames), info.frames);
  sf_close(file);
  return audio;
}

std::vector<uint8_t> readBytes(const std::string& path) {
  const std::string bytes = testutil::readFile(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void CommandTest::SetUp() {
  // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/cli_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
}

void CommandTest::TearDown() {
  // The error code overload keeps a failed removal from throwing out of the teardown.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> CommandTest::folderContents() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

Audio impulse(int rate, int64_t frames, int64_t where, float value) {
  Audio audio;
  audio.rate = rate;
  audio.samples.assign(static_cast<size_t>(frames), 0.0f);
  audio.samples[static_cast<size_t>(where)] = value;
  return audio;
}

Audio sine(int rate, int channels, int64_t frames, double hz, double amplitude) {
  Audio audio;
  audio.rate = rate;
  audio.channels = channels;
  for (int64_t i = 0; i < frames; ++i) {
    const double s =
        amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) audio.samples.push_back(static_cast<float>(s));
  }
  return audio;
}

Audio voiceLike(int rate, const std::vector<ToneStretch>& stretches, double amplitude) {
  Audio audio;
  audio.rate = rate;
  double phase = 0.0;  // cycles, kept across stretches
  for (const ToneStretch& stretch : stretches) {
    const int64_t frames = std::llround(stretch.seconds * rate);
    const int64_t fade = rate / 100;
    for (int64_t i = 0; i < frames; ++i) {
      double sample = 0.0;
      // Harmonics at or above half the sample rate are left out because they would alias. A 3,000
      // Hz tone at 44,100 Hz keeps seven, since the eighth would lie at 24,000 Hz.
      for (int k = 1; k <= 8 && stretch.hz * k < rate / 2.0; ++k) {
        sample += std::sin(2.0 * std::numbers::pi * k * phase) / k;
      }
      // Rises from 0 at the first frame and returns to 0 at the last. At 44,100 Hz a fade is 441
      // frames, so a stretch shorter than two fades never reaches full level.
      const double edge =
          std::min({1.0, static_cast<double>(i) / static_cast<double>(fade),
                    static_cast<double>(frames - 1 - i) / static_cast<double>(fade)});
      audio.samples.push_back(
          static_cast<float>(stretch.hz > 0.0 ? amplitude * edge * sample : 0.0));
      phase += stretch.hz / rate;
      // Dropping whole cycles keeps the phase precise over long signals, and changes no harmonic
      // because k is an integer.
      phase -= std::floor(phase);
    }
  }
  return audio;
}

double measuredHz(const Audio& audio, double seconds) {
  const uint_t window = 2048;
  const uint_t hop = 256;
  aubio_pitch_t* pitch = new_aubio_pitch("yinfast", window, hop, static_cast<uint_t>(audio.rate));
  aubio_pitch_set_unit(pitch, "Hz");
  fvec_t* in = new_fvec(hop);
  fvec_t* out = new_fvec(1);
  std::vector<double> readings;
  const int64_t centre = std::llround(seconds * audio.rate);
  // Starts early so that the detector's window is full of real signal before a reading counts. For
  // 0.6 s at 44,100 Hz the centre is 26,460 and the start 22,207; the first counted reading comes
  // with the twelfth hop, after 3,072 samples.
  const int64_t start = std::max<int64_t>(0, centre - window - audio.rate / 20);
  for (int64_t at = start;
       at + hop <= std::min(audio.frames(), centre + audio.rate / 20 + window / 2); at += hop) {
    for (uint_t i = 0; i < hop; ++i) in->data[i] = audio.samples[static_cast<size_t>(at + i)];
    aubio_pitch_do(pitch, in, out);
    // After this hop the window ends at at + hop, so the reading describes the sound half a window
    // earlier.
    const int64_t windowCentre = at + hop - window / 2;
    if (std::llabs(windowCentre - centre) <= audio.rate / 20 &&
        aubio_pitch_get_confidence(pitch) > 0.85f) {
      readings.push_back(static_cast<double>(out->data[0]));
    }
  }
  del_fvec(out);
  del_fvec(in);
  del_aubio_pitch(pitch);
  if (readings.empty()) return 0.0;
  // For an even count this picks the upper of the two middle readings. A median keeps a few octave
  // errors from shifting the result.
  std::nth_element(readings.begin(), readings.begin() + readings.size() / 2, readings.end());
  return readings[readings.size() / 2];
}

double centsBetween(double hz, double referenceHz) {
  // Positive when hz is the higher. A reading of 0 from measuredHz becomes minus infinity, which
  // fails a nearness check instead of passing unnoticed.
  return 1200.0 * std::log2(hz / referenceHz);
}

Audio channelOf(const Audio& audio, int channel) {
  Audio one;
  one.rate = audio.rate;
  for (int64_t i = 0; i < audio.frames(); ++i) {
    one.samples.push_back(audio.samples[static_cast<size_t>(i * audio.channels + channel)]);
  }
  return one;
}

Audio stereoOf(const Audio& left, const Audio& right) {
  Audio stereo;
  stereo.rate = left.rate;
  stereo.channels = 2;
  // The left channel sets the length, so the right one needs at least as many samples.
  for (size_t i = 0; i < left.samples.size(); ++i) {
    stereo.samples.push_back(left.samples[i]);
    stereo.samples.push_back(right.samples[i]);
  }
  return stereo;
}

void expectPng(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height) {
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 33 bytes are the 8 of the signature plus a 25-byte IHDR chunk: length, type, 13 bytes of data
  // and checksum. Stopping here keeps the reads below in bounds.
  ASSERT_GE(bytes.size(), 33u);
  EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
  // PNG stores its integers with the most significant byte first.
  const auto word = [&](size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
  };
  EXPECT_EQ(word(16), width);
  EXPECT_EQ(word(20), height);
  // The closing chunk is 12 bytes: length, type, checksum. Its type therefore sits 8 to 4 bytes
  // before the end, and a truncated file fails here.
  EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "IEND");
}

}  // namespace cli_test
