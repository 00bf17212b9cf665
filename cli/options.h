// The command line: a subcommand and its options, GNU style (getopt_long:
// long options, short forms for the common ones, options anywhere).
#pragma once

#include <string>
#include <vector>

namespace tonequiver::cli {

enum class Command { none, process, analyze, params, demo };

struct Options {
  Command command = Command::none;
  std::vector<std::string> files;  // the positional arguments
  std::string plugin;
  std::string preset;
  std::string savePreset;
  std::string key;
  std::string scale;
  std::string automation;
  std::string plot;
  std::string csv;
  std::string stages;
  std::string json;     // the intonation report for scripts
  std::string melody;   // a MIDI file whose notes become the target
  int melodyTrack = 0;  // 0: the first track with notes
  int melodyChannel = 0;
  int melodyTranspose = 0;
  bool report = false;
  std::vector<std::string> sets;
  int blockSize = 512;
  bool floatOutput = false;  // --float
  int bits = 0;              // --bits; 0: as the input
  std::string outputFolder;  // -o: several inputs, each written there under its own name
  int jobs = 0;              // -j: files processed at once; 0: one per core
  double plotStart = 0.0;    // --plot-range, seconds; plotEnd 0: to the end
  double plotEnd = 0.0;
  int plotWidth = 1200;  // --plot-size, pixels
  int plotHeight = 600;
  bool reportNotes = false;  // --report-notes: the table of held notes
  bool inBatch = false;      // one file of several: no progress bar, no opening line
  bool latencyCompensation = true;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// Whether the intonation report is to be measured (printed or written).
inline bool wantsReport(const Options& options) {
  return options.report || !options.json.empty();
}

// Throws UsageError (with `command` set as far as it was recognised).
Options parseCommandLine(int argc, char** argv, Command& command);

// The command's word on the command line ("process", …); empty for none.
const char* commandName(Command command);

std::string helpText(Command command);
std::string versionText();

}  // namespace tonequiver::cli
