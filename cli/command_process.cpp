// tonequiver process: an audio file through the plug-in, block by block, as a
// host plays it, with the host's latency compensation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "aubio_tracker.h"
#include "audio_file.h"
#include "automation.h"
#include "cli_error.h"
#include "commands.h"
#include "intonation_report.h"
#include "melody.h"
#include "pitch_plot.h"
#include "plugin_session.h"
#include "product_analysis.h"
#include "progress.h"
#include "report_settings.h"

namespace tonequiver::cli {
namespace {

// The plug-in's channel buffers for one block, in both sample widths: the
// 64-bit callback when the plug-in has it, else the 32-bit one.
class ChannelBuffers {
 public:
  // Setup only: allocates.
  ChannelBuffers(int channels, int frames)
      : samples_(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames))),
        singles_(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames))) {
    for (auto& channel : samples_) pointers_.push_back(channel.data());
    for (auto& channel : singles_) singlePointers_.push_back(channel.data());
  }
  double* channel(size_t index) { return samples_[index].data(); }
  double** pointers() { return pointers_.data(); }
  float** singlePointers() { return singlePointers_.data(); }
  size_t count() const { return samples_.size(); }

  // Plug-in input k takes file channel k; a mono file feeds the first two.
  void takeFrom(const std::vector<double>& interleaved, size_t fileChannels, size_t frames) {
    for (size_t k = 0; k < samples_.size(); ++k) {
      const size_t source = std::min(k, fileChannels - 1);
      for (size_t i = 0; i < frames; ++i) {
        samples_[k][i] = k < 2 ? interleaved[i * fileChannels + source] : 0.0;
      }
    }
  }

  // Frames [from, from + frames) of the first `channels` channels, interleaved;
  // returns their peak magnitude.
  double giveTo(std::vector<double>& interleaved, size_t channels, size_t from,
                size_t frames) const {
    double peak = 0.0;
    for (size_t i = 0; i < frames; ++i) {
      for (size_t c = 0; c < channels; ++c) {
        const double sample = samples_[c][from + i];
        interleaved[i * channels + c] = sample;
        peak = std::max(peak, std::fabs(sample));
      }
    }
    return peak;
  }

  void toSingles(size_t frames) {
    for (size_t c = 0; c < samples_.size(); ++c) {
      for (size_t i = 0; i < frames; ++i) singles_[c][i] = static_cast<float>(samples_[c][i]);
    }
  }
  void fromSingles(size_t frames) {
    for (size_t c = 0; c < samples_.size(); ++c) {
      for (size_t i = 0; i < frames; ++i) samples_[c][i] = static_cast<double>(singles_[c][i]);
    }
  }

 private:
  std::vector<std::vector<double>> samples_;
  std::vector<std::vector<float>> singles_;
  std::vector<double*> pointers_;
  std::vector<float*> singlePointers_;
};

// The parameter changes over time, from the automation file.
std::vector<AutomationEvent> timedChanges(const Options& options, PluginParameters& parameters) {
  return options.automation.empty() ? std::vector<AutomationEvent>{}
                                    : readAutomation(options.automation, parameters);
}

// The output as the independent tracker hears it: the plug-in's reported
// delay is skipped whether or not the file keeps it, so that its measurements
// line up with the input's.
class OutputMeter {
 public:
  OutputMeter(double sampleRate, int64_t delay) : tracker_(sampleRate), toSkip_(delay) {}

  void process(const double* samples, size_t frames) {
    const size_t skip =
        static_cast<size_t>(std::min<int64_t>(toSkip_, static_cast<int64_t>(frames)));
    toSkip_ -= static_cast<int64_t>(skip);
    tracker_.process(samples + skip, frames - skip);
  }
  const AubioTracker& tracker() const { return tracker_; }

 private:
  AubioTracker tracker_;
  int64_t toSkip_;
};

void printSummary(const std::string& path, int64_t frames, double rate, double peak, double speed,
                  bool clips, bool quiet) {
  const double seconds = static_cast<double>(frames) / rate;
  if (!quiet) {
    std::fprintf(stderr, "%s: %.2f s, peak %.1f dBFS, %.1fx real time\n", path.c_str(), seconds,
                 decibels(peak), speed);
  }
  if (peak > 1.0) {
    std::fprintf(stderr,
                 "tonequiver: warning: the output peaks at %+.1f dBFS, above full scale (%s)\n",
                 decibels(peak), clips ? "clipped in the file" : "kept in the float file");
  }
}

}  // namespace

int runProcess(const Options& options) {
  const std::string& inPath = options.files[0];
  const std::string& outPath = options.files[1];
  const SampleFormat format = options.floatOutput ? SampleFormat::float32 : SampleFormat::pcm24;
  checkWritableType(outPath, format);

  AudioReader reader(inPath);
  const double rate = reader.sampleRate();
  const int block = options.blockSize;
  PluginSession session = openSession(options, rate, block);
  vsthost::Plugin& plugin = *session.plugin;
  PluginParameters& parameters = *session.parameters;

  AutomationCursor automation(timedChanges(options, parameters), rate);
  MelodyCursor melody(melodyNotes(options, parameters, rate));

  PlotInput plot;
  std::unique_ptr<ProductAnalysis> analysis;
  if (!options.plot.empty()) {
    if (!parameters.isTonequiver()) {
      throw UsageError("--plot shows Tonequiver's pitch analysis; " + session.path +
                       " is another plug-in");
    }
    analysis = std::make_unique<ProductAnalysis>(
        rate, block, parameters, [&plot](const HopReport& hop) { plot.hops.push_back(hop); });
    plot.noteStates = analysis->noteStates();
  }

  plugin.resume();
  const int64_t reportedDelay = std::max<int64_t>(0, plugin.initialDelay());
  const int64_t latency = options.latencyCompensation ? reportedDelay : 0;

  // The independent measurements: the input for the report, the output for
  // the report and the picture.
  const bool reporting = wantsReport(options);
  std::unique_ptr<AubioTracker> inputMeter;
  std::unique_ptr<OutputMeter> outputMeter;
  if (reporting) inputMeter = std::make_unique<AubioTracker>(rate);
  if (reporting || analysis) outputMeter = std::make_unique<OutputMeter>(rate, reportedDelay);

  const int fileChannels = reader.channels();
  const int outChannels = std::min(fileChannels, plugin.numOutputs());
  AudioWriter writer(outPath, outChannels, reader.sampleRate(), format);

  const size_t blockFrames = static_cast<size_t>(block);
  std::vector<double> interleavedIn(blockFrames * static_cast<size_t>(fileChannels));
  std::vector<double> interleavedOut(blockFrames * static_cast<size_t>(outChannels));
  ChannelBuffers inputs(plugin.numInputs(), block);
  ChannelBuffers outputs(plugin.numOutputs(), block);
  const bool useDouble = plugin.canDoubleReplacing();

  Progress progress(reader.frames(), rate, options.quiet);
  int64_t position = 0;  // frames fed to the plug-in
  int64_t flushed = 0;   // zeros fed after the end of the file
  int64_t toDrop = latency;
  int64_t written = 0;
  double peak = 0.0;
  while (true) {
    size_t frames = reader.read(interleavedIn.data(), blockFrames);
    const bool tail = frames == 0;
    if (tail) {
      // After the file, zeros push the plug-in's delayed tail out.
      frames = static_cast<size_t>(
          std::min<int64_t>(static_cast<int64_t>(blockFrames), latency - flushed));
      if (frames == 0) break;
      std::fill(interleavedIn.begin(), interleavedIn.end(), 0.0);
      flushed += static_cast<int64_t>(frames);
    }

    automation.dueBefore(position, static_cast<int64_t>(frames), [&](const AutomationEvent& e) {
      parameters.set(e.index, e.position);
      if (analysis) analysis->setPosition(e.index, e.position);
    });
    const auto& notes = melody.block(position, static_cast<int64_t>(frames));
    if (!notes.empty()) {
      plugin.sendMidi(notes);
      if (analysis) analysis->sendMidi(notes);
    }

    inputs.takeFrom(interleavedIn, static_cast<size_t>(fileChannels), frames);
    if (analysis && !tail) analysis->process(inputs.channel(0), static_cast<uint32_t>(frames));
    if (inputMeter && !tail) inputMeter->process(inputs.channel(0), frames);
    if (useDouble) {
      plugin.processDouble(inputs.pointers(), outputs.pointers(), static_cast<int32_t>(frames));
    } else {
      inputs.toSingles(frames);
      plugin.processReplacing(inputs.singlePointers(), outputs.singlePointers(),
                              static_cast<int32_t>(frames));
      outputs.fromSingles(frames);
    }
    position += static_cast<int64_t>(frames);
    if (outputMeter) outputMeter->process(outputs.channel(0), frames);

    const size_t skip =
        static_cast<size_t>(std::min<int64_t>(toDrop, static_cast<int64_t>(frames)));
    toDrop -= static_cast<int64_t>(skip);
    const size_t keep = frames - skip;
    peak = std::max(peak,
                    outputs.giveTo(interleavedOut, static_cast<size_t>(outChannels), skip, keep));
    if (keep > 0) writer.write(interleavedOut.data(), keep);
    written += static_cast<int64_t>(keep);
    progress.update(position);
  }
  plugin.suspend();
  progress.finish();
  writer.commit();

  if (analysis) {
    plot.title = inPath;
    plot.durationSeconds = static_cast<double>(position - flushed) / rate;
    plot.measured = outputMeter->tracker().measurements();
    plot.measuredIsOutput = true;
    plot.referenceA = parameters.value(parameters.find("Concert A ref"));
    writePitchPlot(options.plot, plot);
  }
  if (reporting) {
    publishReport(options, buildIntonationReport(
                               inputMeter->description(), referenceScaleFor(options, parameters),
                               inputMeter->hopSeconds(), inputMeter->measurements(),
                               &outputMeter->tracker().measurements()));
  }
  printSummary(outPath, written, rate, peak, progress.speed(written), writer.clips(),
               options.quiet);
  return 0;
}

}  // namespace tonequiver::cli
