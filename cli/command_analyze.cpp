// tonequiver analyze: the plug-in's own view of a file, hop by hop.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio_file.h"
#include "automation.h"
#include "background_tracker.h"
#include "cli_error.h"
#include "command_defaults.h"
#include "commands.h"
#include "measure_loader.h"
#include "melody.h"
#include "note_names.h"
#include "output_file.h"
#include "pitch_plot.h"
#include "plugin_session.h"
#include "product_analysis.h"
#include "report_settings.h"

namespace tonequiver::cli {
namespace {

struct PitchReading {
  double hz;
  double semitonesFromA4;
  std::string note;  // "C4 +12"
};

// Semitones count from A4, so refA is the frequency of zero. With refA 440, a value of 3 gives 440
// * 2^(3/12), about 523.25 Hz. The note text comes from the semitones alone, so another refA moves
// the Hz but not the name.
PitchReading readingOf(float semitones, float refA, Accidentals accidentals) {
  const double s = static_cast<double>(semitones);
  const double hz = static_cast<double>(refA) * std::pow(2.0, s / 12.0);
  return {hz, s, noteWithCents(s, accidentals)};
}

// The report as a table on standard output and as CSV, one row a hop.
class HopTable {
 public:
  // Both outputs are optional and independent. The CSV header waits in pending_ with the rows, so
  // nothing is written to the file until the first flush.
  HopTable(bool print, const std::string& csvPath) : print_(print) {
    if (!csvPath.empty()) {
      csv_ = std::make_unique<OutputFile>(csvPath);
      pending_ =
          "time_s,input_hz,input_note,input_cents,confidence,voiced,target_hz,target_note,"
          "target_cents\n";
    }
    if (print_) {
      std::printf("%9s  %9s  %-9s  %10s  %-6s  %9s  %-9s\n", "time (s)", "input Hz", "note",
                  "confidence", "voiced", "target Hz", "note");
    }
  }

  // Note names follow the scale's spelling (F# in D major).
  void spellNotesWith(Accidentals accidentals) { accidentals_ = accidentals; }

  void add(const HopReport& hop) {
    const PitchReading in = readingOf(hop.inPitch, hop.refA, accidentals_);
    const PitchReading out = readingOf(hop.outPitch, hop.refA, accidentals_);
    if (print_) {
      // An unvoiced hop shows dashes for its input pitch, but its target is still printed.
      if (hop.voiced) {
        std::printf("%9.3f  %9.2f  %-9s  %10.3f  %-6s  %9.2f  %-9s\n", hop.seconds, in.hz,
                    in.note.c_str(), static_cast<double>(hop.confidence), "yes", out.hz,
                    out.note.c_str());
      } else {
        std::printf("%9.3f  %9s  %-9s  %10.3f  %-6s  %9.2f  %-9s\n", hop.seconds, "-", "-",
                    static_cast<double>(hop.confidence), "no", out.hz, out.note.c_str());
      }
    }
    if (csv_) {
      char row[256];
      // The CSV keeps note name and cents in separate columns, so it needs the parts rather than
      // the joined text in PitchReading.
      const NearestNote inNote = nearestNote(in.semitonesFromA4, accidentals_);
      const NearestNote outNote = nearestNote(out.semitonesFromA4, accidentals_);
      if (hop.voiced) {
        std::snprintf(row, sizeof row, "%.6f,%.4f,%s,%ld,%.6f,1,%.4f,%s,%ld\n", hop.seconds, in.hz,
                      inNote.name.c_str(), inNote.cents, static_cast<double>(hop.confidence),
                      out.hz, outNote.name.c_str(), outNote.cents);
      } else {
        // The three input fields stay empty but keep their commas, so voiced and unvoiced rows
        // both have the header's nine columns.
        std::snprintf(row, sizeof row, "%.6f,,,,%.6f,0,%.4f,%s,%ld\n", hop.seconds,
                      static_cast<double>(hop.confidence), out.hz, outNote.name.c_str(),
                      outNote.cents);
      }
      pending_ += row;
      // Rows are gathered into writes of about 64 KiB. A row adds at most 255 characters, which
      // bounds how far pending_ grows past the limit.
      if (pending_.size() > 65536) flush();
    }
  }

  // Has to be called after the last hop: no destructor flushes, so rows still in pending_ would be
  // lost without it.
  void finish() {
    if (!csv_) return;
    flush();
    csv_->commit();
  }

 private:
  void flush() {
    csv_->write(pending_.data(), pending_.size());
    pending_.clear();
  }

  bool print_;
  Accidentals accidentals_ = Accidentals::flats;
  // Null when no CSV was asked for; add and finish test it.
  std::unique_ptr<OutputFile> csv_;
  std::string pending_;
};

}  // namespace

int runAnalyze(const Options& options) {
  const std::string& inPath = options.files[0];
  // Checked before the input is opened and the plug-in loaded, so an unsuitable name stops the run
  // early.
  if (!options.stages.empty()) checkWritableType(options.stages, SampleFormat::float32);
  AudioReader reader(inPath);
  const double rate = reader.sampleRate();
  const int block = options.blockSize;
  // The loaded plug-in gives the parameters their names and values; the
  // product class linked into this command, set alike, does the analysis.
  PluginSession session = openSession(options, rate, block);
  PluginParameters& parameters = *session.parameters;
  if (!parameters.isTonequiver()) {
    throw UsageError("analyze runs Tonequiver's engine; " + session.path + " is another plug-in");
  }
  const std::vector<AutomationEvent> changes = timedChanges(options, parameters);
  AutomationCursor automation(changes, rate);
  MelodyCursor melody(melodyNotes(options, parameters, rate));

  if (!options.quiet) {
    // Messages go to standard error, which leaves standard output to the table alone.
    std::fprintf(stderr, "%s\n", strengthLine(options, parameters, changes).c_str());
    // The engine's view is of one voice; say which, rather than drop the
    // others without a word.
    if (reader.channels() > 1) {
      std::fprintf(stderr, "analyze reads the first of the %d channels of %s\n", reader.channels(),
                   inPath.c_str());
    }
  }
  HopTable table(!options.quiet, options.csv);
  PlotInput plot;
  const bool plotting = !options.plot.empty();
  // The callback holds table, plot and plotting by reference, so they are declared before the
  // analysis and outlive it.
  ProductAnalysis analysis(rate, block, parameters, [&](const HopReport& hop) {
    table.add(hop);
    if (plotting) plot.hops.push_back(hop);
  });
  plot.noteStates = analysis.noteStates();
  const Accidentals spelling = referenceScaleFor(options, parameters).accidentals;
  plot.sharps = spelling == Accidentals::sharps;
  // Has to come before the first block is processed, because hops added earlier would be spelled
  // with flats.
  table.spellNotesWith(spelling);
  std::unique_ptr<AudioWriter> stages;
  if (!options.stages.empty()) {
    stages = std::make_unique<AudioWriter>(options.stages, ProductAnalysis::kStageCount,
                                           reader.sampleRate(), SampleFormat::float32);
    analysis.recordStages(*stages);
  }

  // The independent tracker's view of the input, for the report and the
  // picture, measured beside the analysis.
  std::unique_ptr<BackgroundTracker> inputMeter;
  if (wantsReport(options) || plotting) {
    inputMeter =
        std::make_unique<BackgroundTracker>([rate] { return newIndependentTracker(rate); });
  }

  const size_t blockFrames = static_cast<size_t>(block);
  const size_t channels = static_cast<size_t>(reader.channels());
  std::vector<double> interleaved(blockFrames * channels);
  std::vector<double> mono(blockFrames);
  int64_t position = 0;
  while (const size_t frames = reader.read(interleaved.data(), blockFrames)) {
    // Each change goes to both sides before the block's samples: the analysis works with it, and
    // parameters is read again for the picture after the loop.
    automation.dueBefore(position, static_cast<int64_t>(frames), [&](const AutomationEvent& e) {
      parameters.set(e.index, e.position);
      analysis.setPosition(e.index, e.position);
    });
    analysis.sendMidi(melody.block(position, static_cast<int64_t>(frames)));
    // The plug-in analyses its first input channel only.
    for (size_t i = 0; i < frames; ++i) mono[i] = interleaved[i * channels];
    analysis.process(mono.data(), static_cast<uint32_t>(frames));
    if (inputMeter) inputMeter->process(mono.data(), frames);
    // Counts input frames, not blocks, since the last block may be short. Automation and melody
    // are looked up by it.
    position += static_cast<int64_t>(frames);
  }
  std::fflush(stdout);
  // The tracker is waited for before the CSV and the stages file are committed, so its failure
  // leaves neither finished. The pointer is null only when neither report nor picture is wanted,
  // and the uses below sit behind those same conditions.
  const PitchTracker* inputReadings = inputMeter ? &inputMeter->finished() : nullptr;
  table.finish();
  if (stages) stages->commit();
  if (plotting) {
    plot.title = inPath;
    plot.durationSeconds = static_cast<double>(position) / rate;
    plot.measured = inputReadings->measurements();
    // Read after the run, so a reference pitch moved by automation appears with its last value.
    plot.referenceA = parameters.value(parameters.find("Concert A ref"));
    plot.view = {options.plotStart, options.plotEnd, options.plotWidth, options.plotHeight};
    measureModule().writePitchPlot(options.plot, plot);
  }
  if (wantsReport(options)) {
    publishReport(
        options,
        buildIntonationReport(inputReadings->description(), referenceScaleFor(options, parameters),
                              inputReadings->hopSeconds(), inputReadings->measurements(), nullptr));
  }
  return 0;
}

}  // namespace tonequiver::cli
