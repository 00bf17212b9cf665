// The MIDI melody reader against mutations of valid files: seeded, so that a
// finding replays from its seed and run number alone. Built with the rest;
// meant for the sanitizer build, where a read outside the file, a leak or
// undefined behaviour stops it. Run by scripts/test.sh for a fixed budget.
//
//   midi_fuzzer [--seed N] [--seconds S | --runs N]
//   midi_fuzzer --seed N --replay RUN --write FILE   writes that run's file
//   midi_fuzzer --write-seeds FOLDER                 the valid files, for libFuzzer
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "midi_fuzz_inputs.h"

namespace {

using midi_fuzz::Bytes;
using midi_fuzz::Outcome;

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : random_(seed) {}

  Bytes mutate(const std::vector<Bytes>& seeds) {
    Bytes bytes = seeds[below(seeds.size())];
    const size_t count = 1 + below(8);
    for (size_t i = 0; i < count; ++i) mutateOnce(bytes, seeds);
    return bytes;
  }

  size_t below(size_t limit) {
    return limit == 0 ? 0 : std::uniform_int_distribution<size_t>(0, limit - 1)(random_);
  }

 private:
  // Values the reader treats specially: status bytes, meta types, lengths.
  uint8_t telling() {
    static constexpr uint8_t kValues[] = {0x00, 0x01, 0x02, 0x03, 0x06, 0x7f, 0x80, 0x81,
                                          0x8f, 0x90, 0xc0, 0xd0, 0xe0, 0xf0, 0xf7, 0xff,
                                          0x2f, 0x51, 0xfe, 0xf2, 'M',  'T',  'r',  'k'};
    return kValues[below(sizeof kValues)];
  }

  void mutateOnce(Bytes& bytes, const std::vector<Bytes>& seeds) {
    const size_t at = below(bytes.size() + 1);
    switch (below(9)) {
      case 0:  // flip a bit
        if (at < bytes.size()) bytes[at] ^= static_cast<uint8_t>(1u << below(8));
        break;
      case 1:  // a telling value
        if (at < bytes.size()) bytes[at] = telling();
        break;
      case 2:  // any value
        if (at < bytes.size()) bytes[at] = static_cast<uint8_t>(below(256));
        break;
      case 3:  // insert a few bytes
        for (size_t n = 1 + below(4); n > 0; --n) {
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), telling());
        }
        break;
      case 4: {  // remove a stretch
        const size_t n = std::min(bytes.size() - std::min(at, bytes.size()), 1 + below(16));
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        break;
      }
      case 5:  // cut the end off
        bytes.resize(at);
        break;
      case 6: {  // a big-endian length: small, at the edge, or huge
        static constexpr uint32_t kLengths[] = {
            0, 1, 2, 3, 5, 6, 0x7f, 0x80, 0xffff, 0x7fffffff, 0x80000000, 0xfffffff8, 0xffffffff};
        const uint32_t length =
            below(2) == 0 ? kLengths[below(std::size(kLengths))] : static_cast<uint32_t>(below(64));
        for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
          bytes[at + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
        }
        break;
      }
      case 7: {  // repeat a stretch of itself elsewhere
        if (bytes.empty()) break;
        const size_t from = below(bytes.size());
        const size_t n = std::min(bytes.size() - from, 1 + below(32));
        const Bytes stretch(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                            bytes.begin() + static_cast<std::ptrdiff_t>(from + n));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), stretch.begin(),
                     stretch.end());
        break;
      }
      default: {  // splice the tail of another seed
        const Bytes& other = seeds[below(seeds.size())];
        const size_t from = below(other.size());
        bytes.resize(at);
        bytes.insert(bytes.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        break;
      }
    }
  }

  std::mt19937_64 random_;
};

// The run under way, named when a sanitizer stops the fuzzer.
uint64_t runSeed = 0;
long long currentRun = -1;

void nameTheRun() {
  std::fprintf(stderr,
               "midi_fuzzer: stopped in seed %llu run %lld (replay with --seed %llu --replay %lld "
               "--write FILE)\n",
               static_cast<unsigned long long>(runSeed), currentRun,
               static_cast<unsigned long long>(runSeed), currentRun);
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

int writeSeeds(const std::string& folder) {
  const std::vector<Bytes> seeds = midi_fuzz::seedFiles();
  for (size_t i = 0; i < seeds.size(); ++i) {
    const std::string path = folder + "/seed-" + std::to_string(i) + ".mid";
    if (!writeFile(path, seeds[i])) {
      std::fprintf(stderr, "midi_fuzzer: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1;
  double seconds = 10.0;
  long long runs = -1;
  long long replay = -1;
  std::string writePath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--seed") {
      seed = std::strtoull(value, nullptr, 10);
    } else if (option == "--seconds") {
      seconds = std::strtod(value, nullptr);
    } else if (option == "--runs") {
      runs = std::strtoll(value, nullptr, 10);
    } else if (option == "--replay") {
      replay = std::strtoll(value, nullptr, 10);
    } else if (option == "--write") {
      writePath = value;
    } else if (option == "--write-seeds") {
      return writeSeeds(value);
    } else {
      std::fprintf(stderr, "midi_fuzzer: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  const std::vector<Bytes> seeds = midi_fuzz::seedFiles();
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const long long first = replay >= 0 ? replay : 0;
  const auto finished = [&](long long run) {
    if (replay >= 0) return run > replay;
    if (runs >= 0) return run >= runs;
    return run % 256 == 0 && elapsed() >= seconds;
  };
  long long read = 0;
  runSeed = seed;
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(nameTheRun);
#endif
  long long run = first;
  for (; !finished(run); ++run) {
    currentRun = run;
    // Each run from its own generator, so that one replays without the others.
    Mutator mutator(seed * 0x9e3779b97f4a7c15ull + static_cast<uint64_t>(run));
    const Bytes input = mutator.mutate(seeds);
    const int track = static_cast<int>(mutator.below(4));
    const int channel = mutator.below(4) == 0 ? static_cast<int>(mutator.below(17)) : 0;
    if (!writePath.empty() && !writeFile(writePath, input)) {
      std::fprintf(stderr, "midi_fuzzer: cannot write %s\n", writePath.c_str());
      return 1;
    }
    std::string finding;
    const Outcome outcome = midi_fuzz::readOrRefused(input, track, channel, finding);
    if (outcome == Outcome::finding) {
      std::fprintf(stderr, "midi_fuzzer: %s (track %d, channel %d)\n", finding.c_str(), track,
                   channel);
      nameTheRun();
      return 1;
    }
    read += outcome == Outcome::read ? 1 : 0;
  }
  std::printf(
      "midi_fuzzer: seed %llu, %lld files (%lld read, the rest refused) in %.1f s, nothing found\n",
      static_cast<unsigned long long>(seed), run - first, read, elapsed());
  return 0;
}
