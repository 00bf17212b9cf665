// Compares two runs' output files, written by the runner on two platforms.
#pragma once

#include <string>

namespace compat {

struct Tolerance {
  // Largest allowed absolute difference, relative to the reference's peak.
  double largest = 0.0;
  // Largest allowed RMS of the difference, relative to the reference's RMS.
  double rms = 0.0;
};

// For every compared setting: the inputs must be identical and the outputs
// within `tolerance`. Prints what it measured for each.
void compareRuns(const std::string& referenceFolder, const std::string& otherFolder,
                 Tolerance tolerance);

}  // namespace compat
