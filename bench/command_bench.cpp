// Cost of the tonequiver command as a user meets it, start-up included: each
// run starts the command on a 20-second sung-like phrase and waits for it.
// Printed per run: the wall time (the benchmark's time) and the CPU time the
// command and its threads used ("cpu_s"). It measures; it asserts nothing.
//   command_bench [--command=PATH] [benchmark options]   PATH: the command to
//                                                        run (default: this build's)
//   command_bench --write-input=FILE                     writes the phrase and exits,
//                                                        to time the same runs elsewhere
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_workload.h"

// Times whole runs of an external command with Google Benchmark. main takes out its own two
// options, writes the input phrase into a fresh temporary directory, then registers and runs the
// benchmarks and clears the directory. Each benchmark is commandRun with its own word list; it
// turns the '@' words into paths in that directory and times runCommand, which starts one child
// process and waits for it. The globals command and folder carry main's choices to them, so both
// must be set before the benchmarks run.
extern char** environ;

namespace {

constexpr double kRate = 44100.0;
constexpr double kSeconds = 20.0;

// Must be a path, not a bare name: posix_spawn does not search PATH.
std::string command = TONEQUIVER_COMMAND;
std::string folder;

bool writePhrase(const std::string& path) {
  const std::vector<double> phrase = testutil::sungLike(kRate, kSeconds);
  SF_INFO info{};
  info.samplerate = static_cast<int>(kRate);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const sf_count_t written = sf_writef_double(file, phrase.data(), phrase.size());
  // The close comes first in the test so that the file is closed even after a short write. With
  // one channel, frames and samples are the same count.
  return sf_close(file) == 0 && written == static_cast<sf_count_t>(phrase.size());
}

struct Run {
  bool ok;
  double cpuSeconds;
};

// Runs the command with its output streams on /dev/null.
Run runCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {command};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so they are taken only once words has stopped
  // growing.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, command.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {false, 0.0};
  int status = 0;
  rusage usage{};
  // wait4 reaps the child and gives the usage of this child alone, where RUSAGE_CHILDREN would add
  // up all runs so far.
  if (wait4(child, &status, 0, &usage) != child) return {false, 0.0};
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0,
          seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

void commandRun(benchmark::State& state, std::vector<std::string> arguments) {
  for (std::string& word : arguments) {
    // "@out.wav" becomes folder + "/out.wav". The words are this call's own copy, and folder is
    // read here because it is set only at run time.
    if (word.rfind('@', 0) == 0) word = folder + "/" + word.substr(1);
  }
  double cpu = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const Run run = runCommand(arguments);
    const auto end = std::chrono::steady_clock::now();
    if (!run.ok) {
      state.SkipWithError("the command failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    cpu += run.cpuSeconds;
  }
  // The mean per run: three runs of 0.4, 0.5 and 0.6 s give 0.5.
  state.counters["cpu_s"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()),
                                               benchmark::Counter::kDefaults);
}

void registerAll() {
  // No shell splits these words, so "Correction strength=1" stays one argument without quotes.
  const std::vector<std::string> hardTune = {"--key", "C", "--set", "Correction strength=1", "-q"};
  const auto with = [&hardTune](std::vector<std::string> words) {
    words.insert(words.end(), hardTune.begin(), hardTune.end());
    return words;
  };
  const std::pair<const char*, std::vector<std::string>> runs[] = {
      {"command/help", {"--help"}},
      {"command/params", {"params"}},
      {"command/process", with({"process", "@phrase.wav", "@out.wav"})},
      {"command/process_report", with({"process", "@phrase.wav", "@out.wav", "--report"})},
      {"command/process_plot", with({"process", "@phrase.wav", "@out.wav", "--plot", "@out.png"})},
      {"command/analyze", with({"analyze", "@phrase.wav"})},
      {"command/analyze_plot", with({"analyze", "@phrase.wav", "--plot", "@in.png"})}};
  for (const auto& [name, arguments] : runs) {
    benchmark::RegisterBenchmark(name, commandRun, arguments)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.rfind("--command=", 0) == 0) {
      // 10 is the length of "--command=", as 14 is that of "--write-input=" below.
      command = word.substr(10);
    } else if (word.rfind("--write-input=", 0) == 0) {
      return writePhrase(word.substr(14)) ? 0 : 1;
    } else {
      // argv[0] passes through here too, since Initialize expects the program name first.
      rest.push_back(argv[i]);
    }
  }
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/command-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr || !writePhrase(std::string(pattern) + "/phrase.wav")) {
    std::fprintf(stderr, "command_bench: cannot write the input phrase\n");
    return 1;
  }
  folder = pattern;
  int restCount = static_cast<int>(rest.size());
  registerAll();
  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Every file named with '@' in registerAll belongs in this list, as rmdir removes only an empty
  // directory. Files that a filtered run never made just fail to be removed.
  for (const char* name : {"phrase.wav", "out.wav", "out.png", "in.png"}) {
    std::remove((folder + "/" + name).c_str());
  }
  rmdir(folder.c_str());
  return 0;
}
