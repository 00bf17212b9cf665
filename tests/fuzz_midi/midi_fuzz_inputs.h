// What both MIDI reader fuzzers share: the valid files they mutate and what
// a read of a mutated file may end in.
#pragma once

#include <string>
#include <vector>

#include "midi_bytes.h"

namespace midi_fuzz {

using midi_bytes::Bytes;

// Valid files that between them use every chunk and event the reader knows.
std::vector<Bytes> seedFiles();

enum class Outcome { read, refused, finding };

// Reads `bytes` as --melody does. Notes in time order and the command's two
// one-line errors are fine; anything else is a finding, described in `finding`.
Outcome readOrRefused(const Bytes& bytes, int track, int channel, std::string& finding);

}  // namespace midi_fuzz
