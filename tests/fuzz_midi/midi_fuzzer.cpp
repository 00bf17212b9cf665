// The MIDI melody reader against mutations of valid files: seeded, so that a
// finding replays from its seed and run number alone. Built with the rest;
// meant for the sanitizer build, where a read outside the file, a leak or
// undefined behaviour stops it. Run by scripts/test.sh for a fixed budget.
//
//   midi_fuzzer [--seed N] [--seconds S | --runs N]
//   midi_fuzzer --seed N --replay RUN --write FILE   writes that run's file
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "cli_error.h"
#include "midi_bytes.h"
#include "midi_file.h"

namespace {

using midi_bytes::Bytes;
using midi_bytes::chunk;
using midi_bytes::header;
using midi_bytes::join;
using midi_bytes::TrackBody;

// Valid files between them using every feature the reader knows.
std::vector<Bytes> seedFiles() {
  TrackBody melody;
  melody.event(0, {0xff, 0x03, 5, 'v', 'o', 'i', 'c', 'e'})
      .event(0, {0x90, 60, 80})
      .event(240, {0x80, 60, 0})
      .event(0, {0x90, 62, 80})
      .event(120, {62, 0})
      .event(0, {64, 90})
      .event(0x3fff, {0x91, 67, 70})
      .event(10, {0xe0, 0, 0x40})
      .event(0, {0xb0, 7, 100})
      .event(0, {0x80, 64, 0})
      .event(30, {0x81, 67, 0})
      .endOfTrack();
  TrackBody conductor;
  conductor.tempo(0, 500000).event(0, {0xff, 0x58, 4, 4, 2, 24, 8}).tempo(960, 750000).endOfTrack();
  TrackBody escapes;
  escapes.event(0, {0xf0, 4, 0x7e, 0x7f, 0x09, 0xf7})
      .event(0, {0xc2, 5})
      .event(5, {0x92, 48, 1})
      .event(5, {0xf7, 3, 0xf3, 0x01, 0xf8})
      .event(5, {0xd2, 20})
      .event(100, {0x92, 48, 0})
      .endOfTrack();
  return {
      join({header(0, 1, 480), chunk("MTrk", melody.bytes())}),
      join({header(1, 3, 96), chunk("MTrk", conductor.bytes()), chunk("XFIH", {1, 2, 3, 4}),
            chunk("MTrk", escapes.bytes()), chunk("MTrk", melody.bytes())}),
      join({header(2, 2, 0xe728), chunk("MTrk", escapes.bytes()), chunk("MTrk", {})}),
  };
}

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

enum class Outcome { read, refused, finding };

// What a read may end in: notes in time order, or one of the command's two
// errors. Anything else is a finding.
Outcome readOrRefused(const Bytes& bytes, int track, int channel, std::string& finding) {
  try {
    const auto notes = tonequiver::cli::midiNotesFromBytes(bytes, "fuzz.mid", track, channel);
    double last = 0.0;
    for (const auto& event : notes.events) {
      if (!(event.seconds >= last) || !std::isfinite(event.seconds) || event.key < 0 ||
          event.key > 127) {
        finding = "notes out of order, not finite or not a key";
        return Outcome::finding;
      }
      last = event.seconds;
    }
    return Outcome::read;
  } catch (const tonequiver::cli::RuntimeError& refused) {
    if (std::strchr(refused.what(), '\n') == nullptr) return Outcome::refused;
    finding = "a refusal of more than one line";
  } catch (const tonequiver::cli::UsageError&) {
    return Outcome::refused;
  } catch (const std::exception& other) {
    finding = std::string("an exception of another kind: ") + other.what();
  }
  return Outcome::finding;
}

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

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1;
  double seconds = 10.0;
  long long runs = -1;
  long long replay = -1;
  std::string writePath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seed")
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--seconds")
      seconds = std::strtod(argv[i + 1], nullptr);
    else if (option == "--runs")
      runs = std::strtoll(argv[i + 1], nullptr, 10);
    else if (option == "--replay")
      replay = std::strtoll(argv[i + 1], nullptr, 10);
    else if (option == "--write")
      writePath = argv[i + 1];
    else {
      std::fprintf(stderr, "midi_fuzzer: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  const std::vector<Bytes> seeds = seedFiles();
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  long long run = replay >= 0 ? replay : 0;
  long long read = 0;
  runSeed = seed;
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(nameTheRun);
#endif
  for (;; ++run) {
    currentRun = run;
    if (replay >= 0 ? run > replay
        : runs >= 0 ? run >= runs
                    : (run % 256 == 0 && elapsed() >= seconds))
      break;
    // Each run from its own generator, so that one replays without the others.
    Mutator mutator(seed * 0x9e3779b97f4a7c15ull + static_cast<uint64_t>(run));
    const Bytes input = mutator.mutate(seeds);
    const int track = static_cast<int>(mutator.below(4));
    const int channel = mutator.below(4) == 0 ? static_cast<int>(mutator.below(17)) : 0;
    if (!writePath.empty()) {
      if (FILE* out = std::fopen(writePath.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), out);
        std::fclose(out);
      }
    }
    std::string finding;
    const Outcome outcome = readOrRefused(input, track, channel, finding);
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
      static_cast<unsigned long long>(seed), run - (replay >= 0 ? replay : 0), read, elapsed());
  return 0;
}
