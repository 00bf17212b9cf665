// tonequiver demo: the whole chain on a phrase the command sings itself.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "audio_file.h"
#include "cli_error.h"
#include "commands.h"
#include "demo_voice.h"

namespace tonequiver::cli {

int runDemo(const Options& options) {
  const std::string folder = options.files.empty() ? "tonequiver-demo" : options.files[0];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw RuntimeError("cannot create folder " + folder + ": " + error.message());

  const std::string input = folder + "/demo-input.wav";
  const std::string corrected = folder + "/demo-corrected.wav";
  const std::string picture = folder + "/demo-pitch.png";

  const std::vector<double> phrase = synthesiseDemoPhrase();
  AudioWriter writer(input, 1, kDemoSampleRate, SampleFormat::pcm24);
  writer.write(phrase.data(), phrase.size());
  writer.commit();

  // Hard tune in C major: the scale's notes attract with full strength and
  // no smoothing, every other note is left out.
  Options process;
  process.command = Command::process;
  process.files = {input, corrected};
  process.plugin = options.plugin;
  process.key = "C";
  process.scale = "major";
  process.sets = {"Correction strength=1", "Correction smoothness=0"};
  process.plot = picture;
  process.quiet = true;
  runProcess(process);

  if (options.quiet) return 0;
  std::printf("tonequiver demo wrote:\n");
  std::printf("  %s  a synthesised sung phrase, deliberately off key\n", input.c_str());
  std::printf("  %s  the same, corrected to C major through the plug-in\n", corrected.c_str());
  std::printf("  %s  detected and target pitch on a piano roll\n", picture.c_str());
  return 0;
}

}  // namespace tonequiver::cli
