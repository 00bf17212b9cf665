// Whole-file mono audio for the listening measures: the first channel of any
// file libsndfile reads, and 32-bit float mono files written without clipping.
#pragma once

#include <string>
#include <vector>

namespace tonequiver::listening {

struct MonoAudio {
  int rate = 0;
  std::vector<double> samples;
};

// Reads the file's first channel; throws std::runtime_error with libsndfile's reason.
MonoAudio readMono(const std::string& path);

// Writes a 32-bit float WAV (levels above full scale are kept); throws on failure.
void writeMonoFloat(const std::string& path, const MonoAudio& audio);

}  // namespace tonequiver::listening
