// The MIDI melody reader under libFuzzer (clang's coverage-guided fuzzer),
// started from the valid files `midi_fuzzer --write-seeds` writes. A finding
// aborts, and libFuzzer keeps the file that caused it.
#include <cstdio>
#include <cstdlib>

#include "midi_fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const midi_fuzz::Bytes bytes(data, data + size);
  // The first track with notes, a later one, and one channel only.
  struct Choice {
    int track;
    int channel;
  };
  for (const Choice choice : {Choice{0, 0}, Choice{2, 0}, Choice{0, 2}}) {
    std::string finding;
    if (midi_fuzz::readOrRefused(bytes, choice.track, choice.channel, finding) ==
        midi_fuzz::Outcome::finding) {
      std::fprintf(stderr, "midi_libfuzzer: %s (track %d, channel %d)\n", finding.c_str(),
                   choice.track, choice.channel);
      std::abort();
    }
  }
  return 0;
}
