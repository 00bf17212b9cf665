#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli_error.h"

namespace tonequiver::cli {
namespace {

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
};

// Which subcommands accept an option.
enum Accepts : unsigned {
  kProcess = 1u << 0,
  kAnalyze = 1u << 1,
  kParams = 1u << 2,
  kDemo = 1u << 3,
  kAll = kProcess | kAnalyze | kParams | kDemo,
  kSettings = kProcess | kAnalyze | kParams,
};

struct OptionSpec {
  const char* name;
  int hasArgument;
  int value;
  unsigned accepts;
};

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
    {"no-latency-compensation", no_argument, kNoLatencyCompensation, kProcess},
    {"plot", required_argument, kPlot, kProcess | kAnalyze},
    {"csv", required_argument, kCsv, kAnalyze},
    {"stages", required_argument, kStages, kAnalyze},
    {"report", no_argument, kReport, kProcess | kAnalyze},
    {"json", required_argument, kJson, kProcess | kAnalyze},
    {"melody", required_argument, kMelody, kProcess | kAnalyze},
    {"melody-track", required_argument, kMelodyTrack, kProcess | kAnalyze},
    {"melody-channel", required_argument, kMelodyChannel, kProcess | kAnalyze},
    {"melody-transpose", required_argument, kMelodyTranspose, kProcess | kAnalyze},
    {"quiet", no_argument, 'q', kAll},
    {"help", no_argument, 'h', kAll},
    {"version", no_argument, 'V', kAll},
};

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
  if (*text == '\0' || *end != '\0' || errno != 0 || value < lowest || value > highest) {
    throw UsageError("invalid " + what + " '" + text + "'; give " + std::to_string(lowest) +
                     " to " + std::to_string(highest) + unit);
  }
  return static_cast<int>(value);
}

void parseOptions(int argc, char** argv, Options& options) {
  const unsigned mask = acceptMask(options.command);
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // report a missing argument as ':'
  for (const OptionSpec& entry : kOptionSpecs) {
    const bool general = entry.value == 'h' || entry.value == 'V' || entry.value == 'q';
    if ((entry.accepts & mask) == 0 && !(options.command == Command::none && general)) continue;
    longOptions.push_back({entry.name, entry.hasArgument, nullptr, entry.value});
    if (entry.value < 256) {
      shortOptions += static_cast<char>(entry.value);
      if (entry.hasArgument == required_argument) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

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
  for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
}

// Whether two paths name the same file, or would once written: an existing
// file by its identity, a new one by its normalised name.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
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
  std::string input;
  std::vector<std::string> outputs;
  if (options.command == Command::process || options.command == Command::analyze) {
    input = options.files[0];
  }
  if (options.command == Command::process) outputs.push_back(options.files[1]);
  for (const std::string* output :
       {&options.plot, &options.csv, &options.stages, &options.savePreset, &options.json}) {
    if (!output->empty()) outputs.push_back(*output);
  }
  std::vector<std::string> inputs;
  if (!input.empty()) inputs.push_back(input);
  if (!options.melody.empty()) inputs.push_back(options.melody);
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (const std::string& read : inputs) {
      if (sameFile(read, outputs[i])) {
        throw UsageError(outputs[i] + " is the input file " + read +
                         "; choose another output name");
      }
    }
    for (size_t j = 0; j < i; ++j) {
      if (sameFile(outputs[j], outputs[i])) {
        throw UsageError(outputs[i] + " is given for two outputs; choose another name");
      }
    }
  }
}

void checkArguments(const Options& options) {
  const size_t count = options.files.size();
  switch (options.command) {
    case Command::process:
      if (count != 2) throw UsageError("process needs an input and an output file");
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
  if (!options.scale.empty() && options.key.empty()) {
    throw UsageError("--scale needs --key as well");
  }
  if (options.melody.empty() &&
      (options.melodyTrack != 0 || options.melodyChannel != 0 || options.melodyTranspose != 0)) {
    throw UsageError("--melody-track, --melody-channel and --melody-transpose need --melody");
  }
  checkOutputsAreDistinct(options);
}

}  // namespace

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

Options parseCommandLine(int argc, char** argv, Command& command) {
  Options options;
  command = Command::none;
  if (argc >= 2 && argv[1][0] != '-') {
    const std::string name = argv[1];
    if (name == "help") {
      options.help = true;
      if (argc >= 3) options.command = commandNamed(argv[2]);
      command = options.command;
      return options;
    }
    options.command = commandNamed(name);
    if (options.command == Command::none) throw UsageError("unknown command '" + name + "'");
    command = options.command;
    parseOptions(argc - 1, argv + 1, options);
  } else {
    parseOptions(argc, argv, options);
    if (!options.files.empty()) throw UsageError("unknown command '" + options.files[0] + "'");
    if (!options.help && !options.version) throw UsageError("no command given");
    return options;
  }
  if (!options.help && !options.version) checkArguments(options);
  return options;
}

std::string versionText() {
  return std::string("tonequiver ") + TONEQUIVER_VERSION + "\n";
}

}  // namespace tonequiver::cli
