/*
 * Turns the command line into an Options value, or throws a UsageError that tells the user what to
 * give instead. parseCommandLine finds the command word, parseOptions reads the options that
 * kOptionSpecs allows for that command, and checkArguments then judges the combination: file
 * counts, options that need or exclude one another, and outputs that would overwrite an input or
 * each other. That order matters, since the later checks index the file list and rely on its
 * length having been checked. Single values are checked as they are read, combinations only once
 * everything is known, so the order of options on the line does not matter to the checks.
 */
#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "batch_run.h"
#include "cli_error.h"

namespace tonequiver::cli {
namespace {

// Values for options without a short letter. They start above any character code, so they cannot
// clash with a letter, and the test for values below 256 in parseOptions keeps them out of the
// short options.
enum LongOnly {
  kScale = 1000,
  kSavePreset,
  kNoLatencyCompensation,
  kPlot,
  kCsv,
  kStages,
  kReport,
  kJson,
  kMelody,
  kMelodyTrack,
  kMelodyChannel,
  kMelodyTranspose,
  kBits,
  kPlotRange,
  kPlotSize,
  kReportNotes,
};

// Which subcommands accept an option.
enum Accepts : unsigned {
  // One bit per command, so that a row of the table can name several and parseOptions can test
  // them with a single mask.
  kProcess = 1u << 0,
  kAnalyze = 1u << 1,
  kParams = 1u << 2,
  kDemo = 1u << 3,
  kAll = kProcess | kAnalyze | kParams | kDemo,
  kSettings = kProcess | kAnalyze | kParams,
};

// One option as getopt_long needs it, plus the commands that take it. A value below 256 is also
// the option's short letter.
struct OptionSpec {
  const char* name;
  int hasArgument;
  int value;
  unsigned accepts;
};

// The single list from which both the long and the short options are built. A new row also needs
// its case in the switch of parseOptions, or the option would be recognised and then reported as
// unknown.
constexpr OptionSpec kOptionSpecs[] = {
    {"plugin", required_argument, 'p', kAll},
    {"block", required_argument, 'b', kProcess | kAnalyze},
    {"set", required_argument, 's', kSettings},
    {"key", required_argument, 'k', kSettings},
    {"scale", required_argument, kScale, kSettings},
    {"preset", required_argument, 'P', kSettings},
    {"save-preset", required_argument, kSavePreset, kProcess | kParams},
    {"automate", required_argument, 'a', kProcess | kAnalyze},
    {"float", no_argument, 'f', kProcess},
    {"bits", required_argument, kBits, kProcess},
    {"output-folder", required_argument, 'o', kProcess},
    {"jobs", required_argument, 'j', kProcess},
    {"no-latency-compensation", no_argument, kNoLatencyCompensation, kProcess},
    {"plot", required_argument, kPlot, kProcess | kAnalyze},
    {"csv", required_argument, kCsv, kAnalyze},
    {"stages", required_argument, kStages, kAnalyze},
    {"plot-range", required_argument, kPlotRange, kProcess | kAnalyze},
    {"plot-size", required_argument, kPlotSize, kProcess | kAnalyze},
    {"report", no_argument, kReport, kProcess | kAnalyze},
    {"report-notes", no_argument, kReportNotes, kProcess | kAnalyze},
    {"json", required_argument, kJson, kProcess | kAnalyze},
    {"melody", required_argument, kMelody, kProcess | kAnalyze},
    {"melody-track", required_argument, kMelodyTrack, kProcess | kAnalyze},
    {"melody-channel", required_argument, kMelodyChannel, kProcess | kAnalyze},
    {"melody-transpose", required_argument, kMelodyTranspose, kProcess | kAnalyze},
    {"quiet", no_argument, 'q', kAll},
    {"help", no_argument, 'h', kAll},
    {"version", no_argument, 'V', kAll},
};

// No command gives an empty mask, which matches no row; parseOptions lets the general options
// through separately.
unsigned acceptMask(Command command) {
  switch (command) {
    case Command::process:
      return kProcess;
    case Command::analyze:
      return kAnalyze;
    case Command::params:
      return kParams;
    case Command::demo:
      return kDemo;
    case Command::none:
      break;
  }
  return 0;
}

// An unknown name gives Command::none and no error, as the callers differ: a command word is
// refused, while the word after "help" is not. A new command has to be added to this list as well
// as to commandName, acceptMask and checkArguments.
Command commandNamed(const std::string& name) {
  for (const Command command :
       {Command::process, Command::analyze, Command::params, Command::demo}) {
    if (name == commandName(command)) return command;
  }
  return Command::none;
}

// A whole number in [lowest, highest]; `what` names it in the error.
int parseWholeNumber(const char* text, long lowest, long highest, const std::string& what,
                     const std::string& unit = "") {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // strtol stops at the first character it cannot use, so "12x" is caught by *end, an empty text
  // by the first test, and a number too large for long by errno.
  if (*text == '\0' || *end != '\0' || errno != 0 || value < lowest || value > highest) {
    throw UsageError("invalid " + what + " '" + text + "'; give " + std::to_string(lowest) +
                     " to " + std::to_string(highest) + unit);
  }
  // The cast loses nothing as long as callers pass limits that fit an int.
  return static_cast<int>(value);
}

int parseBits(const char* text) {
  for (const int bits : {8, 16, 24, 32}) {
    // Comparing texts rather than numbers refuses other spellings such as "016" or "+16".
    if (std::string(text) == std::to_string(bits)) return bits;
  }
  throw UsageError(std::string("invalid bit depth '") + text +
                   "'; give 8, 16, 24 or 32 (integer samples; --float for float)");
}

// A time in seconds, not negative.
std::optional<double> parseSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan", which are no usable times, hence the isfinite test.
  if (*end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0.0) return std::nullopt;
  return seconds;
}

// START-END in seconds; either may be left out ("-30": the first 30 s).
void parsePlotRange(const std::string& text, Options& options) {
  // The first dash splits the text: "60-90" gives 60 and 90, "-30" gives 0 and 30, and "120-"
  // gives 120 and 0. A stored end of 0 stands for an END left out, which is why the order of the
  // two is only tested when the end is above 0.
  const size_t dash = text.find('-');
  const std::optional<double> start =
      dash == 0 ? std::optional<double>(0.0) : parseSeconds(text.substr(0, dash));
  const std::optional<double> end = dash == std::string::npos || dash + 1 == text.size()
                                        ? std::optional<double>(0.0)
                                        : parseSeconds(text.substr(dash + 1));
  // A text without a dash, such as "60", is refused, since it does not say which side it means.
  if (dash == std::string::npos || !start || !end || (*end > 0.0 && *end <= *start)) {
    throw UsageError("invalid plot range '" + text +
                     "'; give START-END in seconds, END after START (\"60-90\", \"120-\")");
  }
  options.plotStart = *start;
  options.plotEnd = *end;
}

// WIDTHxHEIGHT in pixels.
void parsePlotSize(const std::string& text, Options& options) {
  const size_t x = text.find_first_of("xX");
  // Returns 0 for anything unusable, which cannot be mistaken for a size because both lower limits
  // are above 0. In "4000x800x2" the second part is "800x2", where strtol stops at the x, so the
  // whole text is refused.
  const auto pixels = [&](const std::string& part, long lowest, long highest) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || *end != '\0' || errno != 0 || value < lowest || value > highest) return 0L;
    return value;
  };
  const long width = x == std::string::npos ? 0 : pixels(text.substr(0, x), 300, 20000);
  const long height = x == std::string::npos ? 0 : pixels(text.substr(x + 1), 200, 10000);
  if (width == 0 || height == 0) {
    throw UsageError("invalid plot size '" + text +
                     "'; give WIDTHxHEIGHT in pixels, 300 to 20000 by 200 to 10000 (\"4000x800\")");
  }
  options.plotWidth = static_cast<int>(width);
  options.plotHeight = static_cast<int>(height);
}

// Fills `options` from the arguments after argv[0] and collects the remaining words as files. An
// option given twice keeps its last value, except --set, whose values add up in order. getopt
// keeps its position in global variables, so this must not run on two threads at once.
void parseOptions(int argc, char** argv, Options& options) {
  const unsigned mask = acceptMask(options.command);
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // report a missing argument as ':'
  for (const OptionSpec& entry : kOptionSpecs) {
    // These three work without a command too, so that a bare --help or --version is understood.
    const bool general = entry.value == 'h' || entry.value == 'V' || entry.value == 'q';
    // Rows of other commands are left out altogether, so getopt_long itself reports such an option
    // as unknown and the message can name the command.
    if ((entry.accepts & mask) == 0 && !(options.command == Command::none && general)) continue;
    longOptions.push_back({entry.name, entry.hasArgument, nullptr, entry.value});
    if (entry.value < 256) {
      shortOptions += static_cast<char>(entry.value);
      // The colon tells getopt that the letter takes a value: "b:" for the block size, plain "f"
      // for float.
      if (entry.hasArgument == required_argument) shortOptions += ':';
    }
  }
  // getopt_long has no length argument; it finds the end of the table by this row of zeros.
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // Keeps getopt from printing its own messages, as errors are reported by exceptions here.
  // Setting optind to 1 starts the scan after argv[0].
  opterr = 0;
  optind = 1;
  while (true) {
    const int c = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
    if (c == -1) break;
    switch (c) {
      case 'p':
        options.plugin = optarg;
        break;
      case 'b':
        options.blockSize = parseWholeNumber(optarg, 1, 65536, "block size", " frames");
        break;
      case 's':
        // Collected rather than replaced, since each --set stands for itself.
        options.sets.emplace_back(optarg);
        break;
      case 'k':
        options.key = optarg;
        break;
      case kScale:
        options.scale = optarg;
        break;
      case 'P':
        options.preset = optarg;
        break;
      case kSavePreset:
        options.savePreset = optarg;
        break;
      case 'a':
        options.automation = optarg;
        break;
      case 'f':
        options.floatOutput = true;
        break;
      case kBits:
        options.bits = parseBits(optarg);
        break;
      case 'o':
        options.outputFolder = optarg;
        break;
      case 'j':
        options.jobs = parseWholeNumber(optarg, 1, 1024, "number of jobs");
        break;
      case kPlotRange:
        parsePlotRange(optarg, options);
        break;
      case kPlotSize:
        parsePlotSize(optarg, options);
        break;
      case kReportNotes:
        options.reportNotes = true;
        // Asking for the notes implies the report they belong to, so --report need not be given as
        // well.
        options.report = true;
        break;
      case kNoLatencyCompensation:
        options.latencyCompensation = false;
        break;
      case kPlot:
        options.plot = optarg;
        break;
      case kCsv:
        options.csv = optarg;
        break;
      case kStages:
        options.stages = optarg;
        break;
      case kReport:
        options.report = true;
        break;
      case kJson:
        options.json = optarg;
        break;
      case kMelody:
        options.melody = optarg;
        break;
      case kMelodyTrack:
        options.melodyTrack = parseWholeNumber(optarg, 1, 65535, "MIDI track");
        break;
      case kMelodyChannel:
        options.melodyChannel = parseWholeNumber(optarg, 1, 16, "MIDI channel");
        break;
      case kMelodyTranspose:
        // Wider than the reach of a single note, because the notes may start far from A4: one 36
        // semitones below it, raised by 72, lands 36 above. melodyMessages checks each resulting
        // note.
        options.melodyTranspose = parseWholeNumber(optarg, -72, 72, "transposition", " semitones");
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      // Returned instead of '?' for a missing value, because the short options begin with a colon.
      case ':':
        throw UsageError(std::string("option '") + argv[optind - 1] + "' needs a value");
      default: {
        // A short option is in optopt; a long one is the argument just read.
        const std::string given = optopt != 0 && optopt < 256
                                      ? std::string("-") + static_cast<char>(optopt)
                                      : std::string(argv[optind - 1]);
        throw UsageError("unknown option '" + given + "'" +
                         (options.command == Command::none
                              ? std::string()
                              : std::string(" for ") + commandName(options.command)));
      }
    }
  }
  // GNU getopt_long moves words that are no options to the end of argv as it scans, so by now
  // files given before or between options stand here too, in their given order.
  for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
}

// Whether two paths name the same file, or would once written: an existing
// file by its identity, a new one by its normalised name.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // True for two existing names of one file, links included. If a file does not exist yet, this
  // fails and the names are compared below.
  if (std::filesystem::equivalent(a, b, error)) return true;
  // Resolves the part of the path that exists and tidies the rest, so a new "takes/../out.wav" and
  // "out.wav" in an existing folder come out equal.
  const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
  return !error && first == second;
}

// Outputs replace their file under its final name, so an output that names the
// audio input, or another output, would silently destroy it.
void checkOutputsAreDistinct(const Options& options) {
  // A preset is read whole before anything is written, so saving the settings
  // back over the preset they started from is fine.
  std::vector<std::string> outputs;
  std::vector<std::string> inputs;
  const bool batch = options.command == Command::process && !options.outputFolder.empty();
  if (batch) {
    inputs = options.files;
    for (const std::string& file : options.files) {
      // In a batch the outputs are not on the command line; their names are derived from the
      // inputs.
      outputs.push_back(batchOutputPath(options.outputFolder, file));
    }
  } else if (options.command == Command::process || options.command == Command::analyze) {
    // Indexing is valid only because checkArguments has already counted the files; the same holds
    // for files[1] below.
    inputs.push_back(options.files[0]);
  }
  if (options.command == Command::process && !batch) outputs.push_back(options.files[1]);
  for (const std::string* output :
       {&options.plot, &options.csv, &options.stages, &options.savePreset, &options.json}) {
    if (!output->empty()) outputs.push_back(*output);
  }
  // The melody is read during the run, so an output may not replace it either.
  if (!options.melody.empty()) inputs.push_back(options.melody);
  for (size_t i = 0; i < outputs.size(); ++i) {
    // Each output is held against every input, not only its own, so that in a batch one result
    // cannot overwrite a file still waiting its turn.
    for (const std::string& read : inputs) {
      if (sameFile(read, outputs[i])) {
        throw UsageError(outputs[i] + " is the input file " + read +
                         "; choose another output name");
      }
    }
    // Looking only at earlier outputs visits each pair once and never compares an output with
    // itself.
    for (size_t j = 0; j < i; ++j) {
      if (sameFile(outputs[j], outputs[i])) {
        throw UsageError(outputs[i] + " is given for two outputs; choose another name");
      }
    }
  }
}

// Runs once all options are known and throws at the first combination that cannot work. Nothing is
// changed here.
void checkArguments(const Options& options) {
  const size_t count = options.files.size();
  switch (options.command) {
    case Command::process:
      if (options.outputFolder.empty() && count != 2) {
        throw UsageError("process needs an input and an output file (or -o OUTDIR and inputs)");
      }
      if (!options.outputFolder.empty() && count == 0) {
        throw UsageError("process -o OUTDIR needs at least one input file");
      }
      // checkOutputsAreDistinct would also refuse equal output names, but could not say which two
      // inputs lead to them; this check names both. An input listed twice is caught here as well.
      for (size_t i = 0; !options.outputFolder.empty() && i < count; ++i) {
        for (size_t j = 0; j < i; ++j) {
          const std::string output = batchOutputPath(options.outputFolder, options.files[i]);
          if (output == batchOutputPath(options.outputFolder, options.files[j])) {
            throw UsageError(options.files[j] + " and " + options.files[i] +
                             " would both be written as " + output + "; rename one");
          }
        }
      }
      // A batch of one input still has one picture and one JSON file, so only several inputs are
      // refused.
      if (!options.outputFolder.empty() && count > 1) {
        for (const std::string* single : {&options.plot, &options.json}) {
          if (!single->empty()) {
            throw UsageError(*single +
                             ": --plot and --json name one file; with several inputs "
                             "run one command a file");
          }
        }
      }
      break;
    case Command::analyze:
      if (count != 1) throw UsageError("analyze needs one input file");
      break;
    case Command::params:
      if (count != 0) throw UsageError("params takes no file");
      break;
    case Command::demo:
      if (count > 1) throw UsageError("demo takes at most one folder");
      break;
    case Command::none:
      break;
  }
  // Zero bits means that --bits was not given; parseBits never returns 0.
  if (options.bits != 0 && options.floatOutput) {
    throw UsageError("--bits gives integer samples and --float float ones; choose one");
  }
  // A fresh Options supplies the default picture size, so this test follows if the defaults
  // change. A size equal to the default counts as not given.
  const Options defaults;
  const bool plotShaped = options.plotStart > 0.0 || options.plotEnd > 0.0 ||
                          options.plotWidth != defaults.plotWidth ||
                          options.plotHeight != defaults.plotHeight;
  if (plotShaped && options.plot.empty()) {
    throw UsageError("--plot-range and --plot-size shape the picture; give --plot FILE.png too");
  }
  if (!options.scale.empty() && options.key.empty()) {
    throw UsageError("--scale needs --key as well");
  }
  // Zero stands for not given in all three: track and channel cannot be set to 0 by hand, and a
  // transposition of 0 changes nothing.
  if (options.melody.empty() &&
      (options.melodyTrack != 0 || options.melodyChannel != 0 || options.melodyTranspose != 0)) {
    throw UsageError("--melody-track, --melody-channel and --melody-transpose need --melody");
  }
  // Has to stay last, after the file counts have been checked.
  checkOutputsAreDistinct(options);
}

}  // namespace

// Serves both for messages and for recognising the word on the command line, so a changed text
// here changes what the user must type.
const char* commandName(Command command) {
  switch (command) {
    case Command::process:
      return "process";
    case Command::analyze:
      return "analyze";
    case Command::params:
      return "params";
    case Command::demo:
      return "demo";
    case Command::none:
      break;
  }
  return "";
}

// `command` is set before the options are read, so the caller knows it even when a UsageError is
// thrown on the way.
Options parseCommandLine(int argc, char** argv, Command& command) {
  Options options;
  command = Command::none;
  if (argc >= 2 && argv[1][0] != '-') {
    const std::string name = argv[1];
    if (name == "help") {
      options.help = true;
      // An unknown word after "help" leaves Command::none, the same as "help" alone.
      if (argc >= 3) options.command = commandNamed(argv[2]);
      command = options.command;
      return options;
    }
    options.command = commandNamed(name);
    if (options.command == Command::none) throw UsageError("unknown command '" + name + "'");
    command = options.command;
    // Shifted by one, the command word takes the place of the program name, which getopt skips:
    // "tonequiver analyze a.wav" is parsed as "analyze" with one file.
    parseOptions(argc - 1, argv + 1, options);
  } else {
    parseOptions(argc, argv, options);
    if (!options.files.empty()) throw UsageError("unknown command '" + options.files[0] + "'");
    if (!options.help && !options.version) throw UsageError("no command given");
    return options;
  }
  // With --help or --version the rest need not be complete, so "analyze --help" works without a
  // file.
  if (!options.help && !options.version) checkArguments(options);
  return options;
}

std::string versionText() {
  return std::string("tonequiver ") + TONEQUIVER_VERSION + "\n";
}

}  // namespace tonequiver::cli
