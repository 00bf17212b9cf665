// tonequiver process: an audio file through the plug-in, block by block, as a
// host plays it, with the host's latency compensation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio_file.h"
#include "automation.h"
#include "background_tracker.h"
#include "batch_run.h"
#include "cli_error.h"
#include "command_defaults.h"
#include "commands.h"
#include "intonation_report.h"
#include "measure_loader.h"
#include "melody.h"
#include "pitch_plot.h"
#include "plugin_session.h"
#include "product_analysis.h"
#include "progress.h"
#include "report_settings.h"
#include "serial_worker.h"

namespace tonequiver::cli {
namespace {

// The largest magnitude of samples[0 … count), NaN left out (std::max keeps
// its first argument against one). Four running maxima, combined at the end,
// give the same value as one without its chain of dependent comparisons.
double peakOf(const double* samples, size_t count) {
  double peaks[4] = {};
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    for (size_t lane = 0; lane < 4; ++lane) {
      peaks[lane] = std::max(peaks[lane], std::fabs(samples[i + lane]));
    }
  }
  for (; i < count; ++i) peaks[0] = std::max(peaks[0], std::fabs(samples[i]));
  return std::max(std::max(peaks[0], peaks[1]), std::max(peaks[2], peaks[3]));
}

// The plug-in's channel buffers for one block, in both sample widths: the
// 64-bit callback when the plug-in has it, else the 32-bit one.
class ChannelBuffers {
 public:
  // Setup only: allocates.
  ChannelBuffers(int channels, int frames)
      : samples_(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames))),
        singles_(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames))) {
    // The pointer arrays are built once, because the inner vectors keep their size, and so their
    // addresses, from here on. A copy of this object would still point into the original's
    // samples, so hand it on by reference.
    for (auto& channel : samples_) pointers_.push_back(channel.data());
    for (auto& channel : singles_) singlePointers_.push_back(channel.data());
  }
  double* channel(size_t index) { return samples_[index].data(); }
  double** pointers() { return pointers_.data(); }
  float** singlePointers() { return singlePointers_.data(); }
  size_t count() const { return samples_.size(); }

  // Plug-in input k takes file channel first + k of the `channels` the
  // plug-in carries; one channel feeds the first two inputs.
  void takeFrom(const std::vector<double>& interleaved, size_t fileChannels, size_t first,
                size_t channels, size_t frames) {
    for (size_t k = 0; k < samples_.size(); ++k) {
      double* to = samples_[k].data();
      if (k >= 2) {
        std::fill_n(to, frames, 0.0);
        continue;
      }
      const double* from = interleaved.data() + first + std::min(k, channels - 1);
      if (fileChannels == 1) {
        std::copy_n(from, frames, to);
      } else {
        for (size_t i = 0; i < frames; ++i) to[i] = from[i * fileChannels];
      }
    }
  }

  // Frames [from, from + frames) of the first `channels` channels into file
  // channels first … first + channels - 1 of `interleaved`; returns their
  // peak magnitude.
  double giveTo(std::vector<double>& interleaved, size_t fileChannels, size_t first,
                size_t channels, size_t from, size_t frames) const {
    for (size_t c = 0; c < channels; ++c) {
      const double* samples = samples_[c].data() + from;
      double* to = interleaved.data() + first + c;
      if (fileChannels == 1) {
        std::copy_n(samples, frames, to);
      } else {
        for (size_t i = 0; i < frames; ++i) to[i * fileChannels] = samples[i];
      }
    }
    double peak = 0.0;
    for (size_t c = 0; c < channels; ++c)
      peak = std::max(peak, peakOf(samples_[c].data() + from, frames));
    return peak;
  }

  void toSingles(size_t frames) {
    for (size_t c = 0; c < samples_.size(); ++c) {
      for (size_t i = 0; i < frames; ++i) singles_[c][i] = static_cast<float>(samples_[c][i]);
    }
  }
  // Needed after a 32-bit callback, since giveTo and channel read the 64-bit samples only.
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

}  // namespace

// The parameter changes over time, from the automation file.
std::vector<AutomationEvent> timedChanges(const Options& options, PluginParameters& parameters) {
  return options.automation.empty() ? std::vector<AutomationEvent>{}
                                    : readAutomation(options.automation, parameters);
}

namespace {

void printSummary(const std::string& path, int64_t frames, double rate, double peak, double speed,
                  const AudioWriter& writer, bool quiet) {
  const double seconds = static_cast<double>(frames) / rate;
  if (!quiet) {
    std::fprintf(stderr, "%s: %.2f s, peak %.1f dBFS, %.1fx real time\n", path.c_str(), seconds,
                 decibels(peak), speed);
  }
  if (peak <= 1.0) return;
  std::string where = "kept in the file";
  if (writer.clips()) {
    where = "clipped in the " + sampleFormatName(writer.format()) + " file; --float" +
            (writer.canHoldFloat() ? "" : " with a .wav, .caf or .w64 name") + " keeps it";
  }
  std::fprintf(stderr, "tonequiver: warning: %s peaks at %+.1f dBFS, above full scale (%s)\n",
               path.c_str(), decibels(peak), where.c_str());
}

// One plug-in instance and the file channels it carries. Tonequiver corrects
// one voice, the one on its first input, so each channel of a file gets an
// instance of its own with the same settings: a stereo file is two voices
// corrected alike. Another plug-in takes a mono or stereo file whole, as a
// host gives it, and a file of more channels than it has inputs channel by
// channel.
struct Lane {
  Lane(PluginSession opened, size_t first, size_t count, int block)
      : session(std::move(opened)),
        firstChannel(first),
        channels(count),
        outChannels(std::min(count, static_cast<size_t>(session.plugin->numOutputs()))),
        inputs(session.plugin->numInputs(), block),
        outputs(session.plugin->numOutputs(), block) {}

  PluginSession session;
  size_t firstChannel;
  size_t channels;     // read from the file
  size_t outChannels;  // written to the file
  ChannelBuffers inputs;
  ChannelBuffers outputs;
  // The independent measurements of this lane's first channel: the input for
  // the report, the output for the report and the picture.
  std::unique_ptr<BackgroundTracker> inputMeter;
  std::unique_ptr<BackgroundTracker> outputMeter;
};

// Channels per instance: 1 for dual mono, else the whole file.
size_t channelsPerLane(const PluginSession& session, int fileChannels) {
  const bool wholeFile =
      !session.parameters->isTonequiver() && fileChannels <= session.plugin->numInputs();
  return wholeFile ? static_cast<size_t>(fileChannels) : 1;
}

// The sample format --bits or --float asks for.
SampleFormat requestedFormat(const Options& options) {
  switch (options.bits) {
    case 8:
      return SampleFormat::pcm8;
    case 16:
      return SampleFormat::pcm16;
    case 32:
      return SampleFormat::pcm32;
    case 24:
      return SampleFormat::pcm24;
    default:
      return SampleFormat::float32;
  }
}

}  // namespace

int runProcess(const Options& options) {
  if (!options.outputFolder.empty()) return runBatch(options);
  const std::string& inPath = options.files[0];
  const std::string& outPath = options.files[1];
  if (options.bits != 0 || options.floatOutput) {
    checkWritableType(outPath, requestedFormat(options));
  } else {
    checkWritableType(outPath, SampleFormat::asInput, false);
  }

  AudioReader reader(inPath);
  const double rate = reader.sampleRate();
  const int block = options.blockSize;
  const int fileChannels = reader.channels();
  // The first instance saves the preset; the others only take the settings.
  std::vector<std::unique_ptr<Lane>> lanes;
  {
    PluginSession first = openSession(options, rate, block);
    const size_t perLane = channelsPerLane(first, fileChannels);
    lanes.push_back(std::make_unique<Lane>(std::move(first), 0, perLane, block));
    Options others = options;
    others.savePreset.clear();
    for (size_t c = perLane; c < static_cast<size_t>(fileChannels); c += perLane) {
      lanes.push_back(std::make_unique<Lane>(openSession(others, rate, block), c, perLane, block));
    }
  }
  PluginSession& session = lanes.front()->session;
  PluginParameters& parameters = *session.parameters;

  const std::vector<AutomationEvent> changes = timedChanges(options, parameters);
  AutomationCursor automation(changes, rate);
  MelodyCursor melody(melodyNotes(options, parameters, rate));

  PlotInput plot;
  std::unique_ptr<ProductAnalysis> analysis;
  // The picture's analysis runs on a thread of its own, beside the plug-in.
  std::unique_ptr<SerialWorker> analysisWorker;
  if (!options.plot.empty()) {
    if (!parameters.isTonequiver()) {
      throw UsageError("--plot shows Tonequiver's pitch analysis; " + session.path +
                       " is another plug-in");
    }
    analysis = std::make_unique<ProductAnalysis>(
        rate, block, parameters, [&plot](const HopReport& hop) { plot.hops.push_back(hop); });
    plot.noteStates = analysis->noteStates();
    plot.sharps = referenceScaleFor(options, parameters).accidentals == Accidentals::sharps;
    analysisWorker = std::make_unique<SerialWorker>();
  }

  for (auto& lane : lanes) lane->session.plugin->resume();
  vsthost::Plugin& plugin = *session.plugin;
  const int64_t reportedDelay = std::max<int64_t>(0, plugin.initialDelay());
  const int64_t latency = options.latencyCompensation ? reportedDelay : 0;

  // The independent measurements of each lane's first channel: the input
  // for the report, the output for the report and the picture. The output's
  // tracker skips the plug-in's reported delay whether or not the file keeps
  // it, so that its readings line up with the input's.
  const bool reporting = wantsReport(options);
  const auto independentTracker = [rate] { return newIndependentTracker(rate); };
  for (auto& lane : lanes) {
    if (reporting) lane->inputMeter = std::make_unique<BackgroundTracker>(independentTracker);
    if (reporting || (analysis && lane == lanes.front())) {
      lane->outputMeter = std::make_unique<BackgroundTracker>(independentTracker, reportedDelay);
    }
  }

  size_t outChannels = 0;
  for (const auto& lane : lanes) outChannels += lane->outChannels;
  const SampleFormat format = options.bits != 0 || options.floatOutput
                                  ? requestedFormat(options)
                                  : sampleFormatOf(reader.format());
  AudioWriter writer(outPath, static_cast<int>(outChannels), reader.sampleRate(), format,
                     options.bits != 0 || options.floatOutput);
  if (!options.quiet && !options.inBatch) {
    if (const std::string line = strengthLine(options, parameters, changes); !line.empty()) {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }

  const size_t blockFrames = static_cast<size_t>(block);
  std::vector<double> interleavedIn(blockFrames * static_cast<size_t>(fileChannels));
  std::vector<double> interleavedOut(blockFrames * outChannels);
  const bool useDouble = plugin.canDoubleReplacing();

  Progress progress(reader.frames(), rate, options.quiet || options.inBatch);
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
      for (auto& lane : lanes) lane->session.parameters->set(e.index, e.position);
      if (analysis) {
        analysisWorker->post([&analysis, e] { analysis->setPosition(e.index, e.position); });
      }
    });
    const auto& notes = melody.block(position, static_cast<int64_t>(frames));
    if (!notes.empty()) {
      for (auto& lane : lanes) lane->session.plugin->sendMidi(notes);
      if (analysis) {
        analysisWorker->post([&analysis, copy = notes] { analysis->sendMidi(copy); });
      }
    }

    const size_t skip =
        static_cast<size_t>(std::min<int64_t>(toDrop, static_cast<int64_t>(frames)));
    const size_t keep = frames - skip;
    size_t firstOut = 0;
    for (auto& lane : lanes) {
      vsthost::Plugin& instance = *lane->session.plugin;
      ChannelBuffers& inputs = lane->inputs;
      ChannelBuffers& outputs = lane->outputs;
      inputs.takeFrom(interleavedIn, static_cast<size_t>(fileChannels), lane->firstChannel,
                      lane->channels, frames);
      if (analysis && !tail && lane == lanes.front()) {
        const double* first = inputs.channel(0);
        analysisWorker->post([&analysis, block = std::vector<double>(first, first + frames)] {
          analysis->process(block.data(), static_cast<uint32_t>(block.size()));
        });
      }
      if (lane->inputMeter && !tail) lane->inputMeter->process(inputs.channel(0), frames);
      if (useDouble) {
        instance.processDouble(inputs.pointers(), outputs.pointers(), static_cast<int32_t>(frames));
      } else {
        inputs.toSingles(frames);
        instance.processReplacing(inputs.singlePointers(), outputs.singlePointers(),
                                  static_cast<int32_t>(frames));
        outputs.fromSingles(frames);
      }
      if (lane->outputMeter) lane->outputMeter->process(outputs.channel(0), frames);
      peak = std::max(peak, outputs.giveTo(interleavedOut, outChannels, firstOut, lane->outChannels,
                                           skip, keep));
      firstOut += lane->outChannels;
    }
    position += static_cast<int64_t>(frames);
    toDrop -= static_cast<int64_t>(skip);
    if (keep > 0) writer.write(interleavedOut.data(), keep);
    written += static_cast<int64_t>(keep);
    progress.update(position);
  }
  for (auto& lane : lanes) lane->session.plugin->suspend();
  progress.finish();
  // What ran beside the plug-in is waited for before the file appears, so
  // that a tracker or module that failed leaves no output.
  if (analysisWorker) analysisWorker->finish();
  for (auto& lane : lanes) {
    if (lane->inputMeter) lane->inputMeter->finished();
    if (lane->outputMeter) lane->outputMeter->finished();
  }
  writer.commit();

  if (analysis) {
    plot.title = inPath;
    plot.durationSeconds = static_cast<double>(position - flushed) / rate;
    plot.measured = lanes.front()->outputMeter->finished().measurements();
    plot.measuredIsOutput = true;
    plot.referenceA = parameters.value(parameters.find("Concert A ref"));
    plot.view = {options.plotStart, options.plotEnd, options.plotWidth, options.plotHeight};
    measureModule().writePitchPlot(options.plot, plot);
  }
  if (reporting) {
    std::vector<IntonationReport> reports;
    for (const auto& lane : lanes) {
      const PitchTracker& input = lane->inputMeter->finished();
      reports.push_back(buildIntonationReport(
          input.description(), referenceScaleFor(options, parameters), input.hopSeconds(),
          input.measurements(), &lane->outputMeter->finished().measurements()));
    }
    publishReports(options, reports);
  }
  printSummary(outPath, written, rate, peak, progress.speed(written), writer, options.quiet);
  return 0;
}

}  // namespace tonequiver::cli
