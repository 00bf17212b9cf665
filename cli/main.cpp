// tonequiver: pitch correction of audio files through the Tonequiver plug-in.
#include <cstdio>
#include <exception>
#include <string>

#include "cli_error.h"
#include "commands.h"
#include "options.h"

namespace {

constexpr int kRuntimeFailure = 1;
constexpr int kUsageFailure = 2;

int run(int argc, char** argv) {
  using namespace tonequiver::cli;
  // Declared outside the try block because parseCommandLine fills it in before it parses the
  // options. When that parsing throws, options is gone, but the usage handler can still name the
  // command.
  Command command = Command::none;
  try {
    const Options options = parseCommandLine(argc, argv, command);
    // Help and version are answered before the dispatch, since parseCommandLine skips its file
    // checks for them and options.files may be empty.
    if (options.help) {
      std::fputs(helpText(options.command).c_str(), stdout);
      return 0;
    }
    if (options.version) {
      std::fputs(versionText().c_str(), stdout);
      return 0;
    }
    switch (options.command) {
      case Command::process:
        return runProcess(options);
      case Command::analyze:
        return runAnalyze(options);
      case Command::params:
        return runParams(options);
      case Command::demo:
        return runDemo(options);
      case Command::none:
        break;
    }
    return kUsageFailure;
  } catch (const UsageError& error) {
    // The trailing space is part of the word, so the hint reads "tonequiver process --help" with a
    // command and "tonequiver --help" without one.
    const std::string word =
        command == Command::none ? "" : std::string(commandName(command)) + " ";
    std::fprintf(stderr, "tonequiver: %s\nTry 'tonequiver %s--help'.\n", error.what(),
                 word.c_str());
    return kUsageFailure;
  } catch (const RuntimeError& error) {
    std::fprintf(stderr, "tonequiver: %s\n", error.what());
    return kRuntimeFailure;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tonequiver: %s\n", error.what());
    return kRuntimeFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return run(argc, argv);
}
